// The staff picker of the attendance and leave dialogs.
import { fieldClass } from '../../core/widgets/Modal';
import { staffLabel, type StaffOption } from './staff-list';

export function StaffSelect({ id, staff, value, onChange }: { id: string; staff: StaffOption[]; value: string; onChange: (id: string) => void }) {
  return (
    <select id={id} className={fieldClass} value={value} onChange={(e) => onChange(e.target.value)}>
      <option value="">Select staff member</option>
      {staff.map((s) => (
        <option key={s.id} value={s.id}>
          {staffLabel(s)}
        </option>
      ))}
    </select>
  );
}
