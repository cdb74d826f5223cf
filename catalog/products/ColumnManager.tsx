// "Manage columns": a popover listing the configurable columns with a check
// box each and drag handles to reorder; "Save" stores and applies the choice,
// a press outside closes it without saving.
import { useEffect, useRef, useState } from 'react';
import { Columns3, GripVertical } from 'lucide-react';
import { columnLabel, saveColumnChoice, type ColumnChoice, type ProductColumnId } from './columns';

export function ColumnManager({ choice, onApply }: { choice: ColumnChoice; onApply: (choice: ColumnChoice) => void }) {
  const [open, setOpen] = useState(false);
  const [order, setOrder] = useState<ProductColumnId[]>(choice.order);
  const [hidden, setHidden] = useState<Set<ProductColumnId>>(new Set(choice.hidden));
  const dragged = useRef<ProductColumnId | null>(null);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [open]);

  const toggleOpen = () => {
    if (!open) {
      setOrder(choice.order);
      setHidden(new Set(choice.hidden));
    }
    setOpen(!open);
  };
  const moveBefore = (id: ProductColumnId, target: ProductColumnId) => {
    if (id === target) return;
    setOrder((current) => {
      const next = current.filter((c) => c !== id);
      next.splice(next.indexOf(target), 0, id);
      return next;
    });
  };
  const save = () => {
    const next: ColumnChoice = { order, hidden: order.filter((id) => hidden.has(id)) };
    saveColumnChoice(next);
    onApply(next);
    setOpen(false);
  };

  return (
    <div className="relative" ref={box}>
      <button
        type="button"
        onClick={toggleOpen}
        className="inline-flex items-center gap-1 rounded-md border border-gray-300 px-3 py-2 text-sm hover:bg-gray-50 dark:border-gray-600 dark:hover:bg-gray-800"
      >
        <Columns3 className="h-4 w-4" aria-hidden /> Manage columns
      </button>
      {open && (
        <div
          role="dialog"
          aria-label="Manage columns"
          className="absolute right-0 z-30 mt-2 w-64 rounded-lg border border-gray-200 bg-white p-3 shadow-lg dark:border-gray-700 dark:bg-gray-900"
        >
          <ul className="space-y-1">
            {order.map((id) => (
              <li
                key={id}
                draggable
                data-column={id}
                onDragStart={() => (dragged.current = id)}
                onDragOver={(e) => e.preventDefault()}
                onDrop={(e) => {
                  e.preventDefault();
                  if (dragged.current) moveBefore(dragged.current, id);
                  dragged.current = null;
                }}
                className="flex items-center gap-2 rounded px-1 py-1 hover:bg-gray-50 dark:hover:bg-gray-800"
              >
                <GripVertical className="h-4 w-4 cursor-grab text-gray-400" aria-label={`Drag ${columnLabel(id)}`} />
                <label className="flex flex-1 items-center gap-2 text-sm">
                  <input
                    type="checkbox"
                    checked={!hidden.has(id)}
                    onChange={() =>
                      setHidden((current) => {
                        const next = new Set(current);
                        if (next.has(id)) next.delete(id);
                        else next.add(id);
                        return next;
                      })
                    }
                  />
                  {columnLabel(id)}
                </label>
              </li>
            ))}
          </ul>
          <div className="mt-3 flex justify-end">
            <button type="button" onClick={save} className="rounded-md bg-blue-600 px-3 py-1.5 text-sm text-white hover:bg-blue-700">
              Save
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
