// The message formatting of the chat desks: "**bold**", "_italic_", line
// breaks and lines beginning "• " (bullets). The text is turned into React
// elements, never into HTML, so whatever a message holds (tags, entities,
// scripts) shows as the characters it is.

import { Fragment, type ReactNode } from 'react';

const Bullet = '• ';

/** Inline marks of one line: bold first, then italic inside and between. */
function inline(text: string, key: string): ReactNode[] {
  const out: ReactNode[] = [];
  const bold = /\*\*(.+?)\*\*/g;
  let at = 0;
  let n = 0;
  for (const match of text.matchAll(bold)) {
    const index = match.index ?? 0;
    if (index > at) out.push(...italic(text.slice(at, index), `${key}-${n++}`));
    out.push(<strong key={`${key}-b${n++}`}>{italic(match[1], `${key}-bi${n}`)}</strong>);
    at = index + match[0].length;
  }
  if (at < text.length) out.push(...italic(text.slice(at), `${key}-${n++}`));
  return out;
}

function italic(text: string, key: string): ReactNode[] {
  const out: ReactNode[] = [];
  const marks = /(^|[^\w])_(.+?)_(?=[^\w]|$)/g;
  let at = 0;
  let n = 0;
  for (const match of text.matchAll(marks)) {
    const index = (match.index ?? 0) + match[1].length;
    if (index > at) out.push(text.slice(at, index));
    out.push(<em key={`${key}-i${n++}`}>{match[2]}</em>);
    at = (match.index ?? 0) + match[0].length;
  }
  if (at < text.length) out.push(text.slice(at));
  return out;
}

/** A message in the desk formatting. */
export function FormattedMessage({ text }: { text: string }) {
  const lines = text.split('\n');
  return (
    <>
      {lines.map((line, i) => {
        const key = `l${i}`;
        const last = i === lines.length - 1;
        if (line.startsWith(Bullet)) {
          return (
            <span key={key} className="flex gap-1.5 pl-2">
              <span aria-hidden="true">•</span>
              <span>{inline(line.slice(Bullet.length), key)}</span>
            </span>
          );
        }
        return (
          <Fragment key={key}>
            {inline(line, key)}
            {last ? null : <br />}
          </Fragment>
        );
      })}
    </>
  );
}

/** A message exactly as written (the owners' and visitors' panels), line breaks kept. */
export function PlainMessage({ text }: { text: string }) {
  return <span className="whitespace-pre-wrap break-words">{text}</span>;
}
