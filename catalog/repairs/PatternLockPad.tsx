// PatternLockPad: nine points in a 3 × 3 grid numbered 0 to 8 row by row.
// Pressing on a point starts a new pattern; moving over further points with
// the button held appends each one not yet in it; releasing anywhere ends
// the stroke. Consecutive points are joined by lines.

import { useEffect, useRef } from 'react';

export interface PatternLockPadProps {
  value: readonly number[];
  onChange: (points: number[]) => void;
}

const CELL = 80;
const centre = (point: number) => ({ x: (point % 3) * CELL + CELL / 2, y: Math.floor(point / 3) * CELL + CELL / 2 });

export function PatternLockPad({ value, onChange }: PatternLockPadProps) {
  const drawing = useRef(false);
  const points = useRef<number[]>([...value]);
  points.current = [...value];

  useEffect(() => {
    const end = () => {
      drawing.current = false;
    };
    window.addEventListener('mouseup', end);
    return () => window.removeEventListener('mouseup', end);
  }, []);

  const start = (point: number) => {
    drawing.current = true;
    onChange([point]);
  };
  const enter = (point: number) => {
    if (!drawing.current || points.current.includes(point)) return;
    onChange([...points.current, point]);
  };

  return (
    <div className="relative mx-auto select-none" style={{ width: CELL * 3, height: CELL * 3 }} data-pattern={value.join('-')}>
      <svg className="pointer-events-none absolute inset-0" width={CELL * 3} height={CELL * 3} aria-hidden="true">
        {value.slice(1).map((point, i) => {
          const a = centre(value[i]);
          const b = centre(point);
          return <line key={i} x1={a.x} y1={a.y} x2={b.x} y2={b.y} stroke="#2563eb" strokeWidth={4} strokeLinecap="round" />;
        })}
      </svg>
      {Array.from({ length: 9 }, (_, point) => {
        const { x, y } = centre(point);
        const on = value.includes(point);
        return (
          <button
            key={point}
            type="button"
            aria-label={`Point ${point}`}
            aria-pressed={on}
            onMouseDown={(e) => {
              e.preventDefault();
              start(point);
            }}
            onMouseEnter={() => enter(point)}
            className={`absolute h-8 w-8 -translate-x-1/2 -translate-y-1/2 rounded-full border-2 ${on ? 'border-blue-600 bg-blue-600' : 'border-gray-400 bg-white'}`}
            style={{ left: x, top: y }}
          />
        );
      })}
    </div>
  );
}
