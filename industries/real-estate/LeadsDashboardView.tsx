// LeadsDashboardView (/admin/leads/dashboard): the outreach figures of the
// leads, the urgent follow-ups and the quick actions.

import { useEffect, useState } from 'react';
import { Link } from 'react-router-dom';
import { ApiTransport } from '../../core/api/transport';
import { isRecord } from '../../core/storage/keys';
import { useAppSelector } from '../../core/store/hooks';

interface Urgent {
  id: string;
  name: string;
  email: string | null;
  phone: string | null;
  lastContactedAt: string | null;
}
interface Figures {
  totalLeads: number;
  emailsSentWeek: number;
  replyRate: number;
  followUpsDue: number;
  urgent: Urgent[];
}

export default function LeadsDashboardView() {
  const name = useAppSelector((s) => (s as { auth?: { user?: { name?: string; fullName?: string } | null } }).auth?.user);
  const [data, setData] = useState<Figures | null>(null);
  const [loading, setLoading] = useState(true);
  useEffect(() => {
    ApiTransport('/admin/real-estate/leads/dashboard')
      .then(async (r) => {
        const body = r.ok ? ((await r.json()) as unknown) : null;
        if (isRecord(body) && isRecord(body.data)) setData(body.data as unknown as Figures);
      })
      .catch(() => undefined)
      .finally(() => setLoading(false));
  }, []);
  const figure = (label: string, value: number | undefined, suffix = '') => (
    <div className="rounded-xl border bg-white p-4">
      <div className="text-sm text-gray-500">{label}</div>
      <div className="text-2xl font-semibold">{loading ? '—' : `${value ?? 0}${suffix}`}</div>
    </div>
  );
  const who = name?.name ?? name?.fullName;
  return (
    <div className="space-y-6 p-6">
      <div>
        <h1 className="text-2xl font-semibold">Great to have you here, {who || 'there'}</h1>
        <p className="text-sm text-gray-500">Your outreach performance at a glance.</p>
      </div>
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
        {figure('Total Leads', data?.totalLeads)}
        {figure('Emails Sent (week)', data?.emailsSentWeek)}
        {figure('Reply Rate', data?.replyRate, '%')}
        {figure('Follow-ups Due', data?.followUpsDue)}
      </div>
      <div className="grid gap-4 lg:grid-cols-3">
        <section className="rounded-xl border bg-white p-4 lg:col-span-2">
          <div className="flex items-center justify-between">
            <div><h2 className="font-semibold">Urgent Follow-ups</h2><p className="text-sm text-gray-500">Leads that need your attention today.</p></div>
            <Link to="/admin/real-estate/leads" className="text-sm text-blue-600">View all </Link>
          </div>
          {loading ? (
            <p className="mt-3 text-sm text-gray-500">Loading…</p>
          ) : (data?.urgent ?? []).length === 0 ? (
            <p className="mt-3 text-sm text-gray-500">No follow-ups due. You're all caught up. 🎉</p>
          ) : (
            <ul className="mt-3 divide-y">
              {data!.urgent.map((u) => (
                <li key={u.id} className="flex justify-between py-2 text-sm">
                  <span>{u.name} <span className="text-gray-500">{u.email || u.phone || ''}</span></span>
                  <span className="text-red-600">{u.lastContactedAt ? `Last contacted ${new Date(u.lastContactedAt).toLocaleDateString('en-US', { month: 'short', day: 'numeric' })}` : 'Never contacted'}</span>
                </li>
              ))}
            </ul>
          )}
        </section>
        <section className="space-y-2 rounded-xl border bg-white p-4">
          <h2 className="font-semibold">Quick Actions</h2>
          <Link to="/admin/real-estate/leads" className="block rounded-lg border p-3 hover:bg-gray-50"><div className="font-medium">Add New Lead</div><div className="text-xs text-gray-500">Manually enter a prospect</div></Link>
          <Link to="/admin/email-inbox" className="block rounded-lg border p-3 hover:bg-gray-50"><div className="font-medium">Start Campaign</div><div className="text-xs text-gray-500">Send bulk outreach</div></Link>
        </section>
      </div>
    </div>
  );
}
