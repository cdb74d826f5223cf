// The staff home page's "Leave Balance": used against entitled days summed
// over the user's quotas, a ring chart and one line per quota.

import { Cell, Pie, PieChart, ResponsiveContainer, Tooltip } from 'recharts';
import type { LeaveQuotaUsage } from './types';

export const LeaveColours = ['#3b82f6', '#10b981', '#f59e0b', '#8b5cf6', '#ef4444', '#06b6d4', '#f97316'];

export function LeaveBalanceCard({ quotas }: { quotas: readonly LeaveQuotaUsage[] }) {
  const used = quotas.reduce((s, q) => s + (Number(q.usedDays) || 0), 0);
  const total = quotas.reduce((s, q) => s + (Number(q.totalDays) || 0), 0);
  return (
    <section aria-label="Leave Balance" className="rounded-xl border border-gray-200 bg-white p-5 shadow-sm dark:border-gray-700 dark:bg-gray-900">
      <h2 className="text-base font-semibold">Leave Balance</h2>
      {quotas.length === 0 ? (
        <p className="mt-3 text-sm text-gray-500">No leave quotas assigned</p>
      ) : (
        <>
          <p className="text-sm text-gray-500">{`${used} of ${total} days used`}</p>
          <div className="mt-2 flex flex-wrap items-center gap-4">
            <div className="h-36 w-36">
              <ResponsiveContainer width="100%" height="100%">
                <PieChart>
                  <Pie data={quotas.map((q) => ({ name: q.title, value: Number(q.usedDays) || 0 }))} dataKey="value" innerRadius={40} outerRadius={65}>
                    {quotas.map((q, i) => (
                      <Cell key={q.id} fill={LeaveColours[i % LeaveColours.length]} />
                    ))}
                  </Pie>
                  <Tooltip formatter={(value) => `${String(value)} days`} />
                </PieChart>
              </ResponsiveContainer>
            </div>
            <ul className="min-w-48 flex-1 space-y-2 text-sm">
              {quotas.map((q, i) => (
                <li key={q.id}>
                  <div className="flex items-center justify-between gap-2">
                    <span className="flex items-center gap-2">
                      <span className="h-2.5 w-2.5 rounded-full" style={{ background: LeaveColours[i % LeaveColours.length] }} />
                      {q.title}
                    </span>
                    <span className={q.isFull ? 'text-red-600' : ''}>{`${q.usedDays}/${q.totalDays}d`}</span>
                  </div>
                  <div className="mt-1 h-1 rounded bg-gray-100 dark:bg-gray-800">
                    <div className="h-1 rounded" style={{ width: `${q.totalDays ? Math.min(100, (q.usedDays / q.totalDays) * 100) : 0}%`, background: LeaveColours[i % LeaveColours.length] }} />
                  </div>
                </li>
              ))}
            </ul>
          </div>
        </>
      )}
    </section>
  );
}
