// A labelled row of colour swatches, one of which is chosen.

export function ColorSwatches({ colors, value, onChange, label = 'Color' }: { colors: readonly string[]; value: string; onChange: (color: string) => void; label?: string }) {
  return (
    <div>
      <span className="mb-1 block text-sm font-medium text-gray-700 dark:text-gray-200">{label}</span>
      <div role="radiogroup" aria-label={label} className="flex flex-wrap gap-2">
        {colors.map((color) => (
          <button key={color} type="button" role="radio" aria-checked={value === color} aria-label={color}
            onClick={() => onChange(color)}
            className="h-7 w-7 rounded-full"
            style={{ backgroundColor: color, boxShadow: value === color ? '0 0 0 2px #fff, 0 0 0 4px #1e40af' : undefined }} />
        ))}
      </div>
    </div>
  );
}
