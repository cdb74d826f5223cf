// Pieces the marketplace views share: the order status chip, an image
// picker that uploads at once, and a figure card.

import { useRef, useState, type ReactNode } from 'react';
import { uploadFile, uploadedImageSource } from '../../core/api/uploads';
import { toast } from '../../core/feedback/toast';
import type { WholesaleStatus } from './api';

export const StatusLabels: Record<WholesaleStatus, string> = {
  pending: 'Pending',
  confirmed: 'Confirmed',
  shipped: 'Shipped',
  out_for_delivery: 'Out for Delivery',
  delivered: 'Delivered',
  cancelled: 'Cancelled',
};
const StatusColours: Record<WholesaleStatus, string> = {
  pending: 'bg-yellow-100 text-yellow-800',
  confirmed: 'bg-blue-100 text-blue-800',
  shipped: 'bg-purple-100 text-purple-800',
  out_for_delivery: 'bg-orange-100 text-orange-800',
  delivered: 'bg-green-100 text-green-800',
  cancelled: 'bg-red-100 text-red-800',
};

export function OrderStatusChip({ status }: { status: WholesaleStatus }) {
  return <span className={`rounded-full px-2.5 py-0.5 text-xs font-medium ${StatusColours[status] ?? ''}`}>{StatusLabels[status] ?? status}</span>;
}

export function Figure({ label, value, wide }: { label: string; value: ReactNode; wide?: boolean }) {
  return (
    <div className={`rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900 ${wide ? 'sm:col-span-2' : ''}`}>
      <p className="text-sm text-gray-500">{label}</p>
      <p className="mt-1 text-2xl font-semibold">{value}</p>
    </div>
  );
}

/** A picture chosen and uploaded at once; `onChange` gets its address, or '' when removed. */
export function ImagePicker({
  value,
  onChange,
  prompt,
  failure = 'Image upload failed',
  removeLabel = 'Remove',
  label,
}: {
  value: string;
  onChange: (url: string) => void;
  prompt: string;
  failure?: string;
  removeLabel?: string;
  label: string;
}) {
  const input = useRef<HTMLInputElement>(null);
  const [uploading, setUploading] = useState(false);
  const pick = async (file: File | undefined) => {
    if (!file) return;
    setUploading(true);
    const stored = await uploadFile(file);
    setUploading(false);
    if (stored) onChange(stored.url);
    else {
      toast.error(failure);
      onChange('');
    }
  };
  return (
    <div>
      <input ref={input} aria-label={label} type="file" accept="image/*" className="hidden" onChange={(e) => void pick(e.target.files?.[0])} />
      {value ? (
        <div className="flex items-center gap-3">
          <img src={uploadedImageSource(value) ?? ''} alt={label} className="h-20 w-20 rounded object-cover" />
          <button type="button" className="text-sm text-red-600" onClick={() => onChange('')}>
            {removeLabel}
          </button>
        </div>
      ) : (
        <button type="button" className="w-full rounded-lg border-2 border-dashed border-gray-300 p-4 text-sm text-gray-500" onClick={() => input.current?.click()}>
          {uploading ? 'Uploading...' : prompt}
        </button>
      )}
    </div>
  );
}
