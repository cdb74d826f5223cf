// Reads ESC/POS bytes back as what a printer would do with them: the text
// lines, the barcodes, whether it cut and whether it kicked the drawer.
// Unknown commands throw, so a renderer cannot send what this does not know.

export interface DecodedReceipt {
  lines: string[];
  barcodes: string[];
  cuts: number;
  drawerKicks: number;
  /** The longest text line, in characters. */
  widest: number;
}

export function decodeEscPos(bytes: Uint8Array): DecodedReceipt {
  const out: DecodedReceipt = { lines: [], barcodes: [], cuts: 0, drawerKicks: 0, widest: 0 };
  let line = '';
  let i = 0;
  const take = (n: number) => {
    if (i + n > bytes.length) throw new Error(`Truncated command at ${i}`);
    const part = bytes.slice(i, i + n);
    i += n;
    return part;
  };
  while (i < bytes.length) {
    const b = bytes[i++];
    if (b === 0x0a) {
      out.lines.push(line);
      out.widest = Math.max(out.widest, line.length);
      line = '';
    } else if (b === 0x1b) {
      const cmd = take(1)[0];
      if (cmd === 0x40) continue;
      else if (cmd === 0x61 || cmd === 0x45 || cmd === 0x64) take(1);
      else if (cmd === 0x70) {
        take(3);
        out.drawerKicks += 1;
      } else throw new Error(`Unknown ESC ${cmd.toString(16)}`);
    } else if (b === 0x1d) {
      const cmd = take(1)[0];
      if (cmd === 0x21 || cmd === 0x68 || cmd === 0x77 || cmd === 0x48) take(1);
      else if (cmd === 0x56) {
        const m = take(1)[0];
        if (m === 0x41 || m === 0x42) take(1);
        out.cuts += 1;
      } else if (cmd === 0x6b) {
        const [m, n] = take(2);
        if (m !== 73) throw new Error(`Unknown barcode system ${m}`);
        const data = take(n);
        if (data[0] !== 0x7b || data[1] !== 0x42) throw new Error('CODE128 data must start with a code set B selector');
        out.barcodes.push(String.fromCharCode(...data.slice(2)));
      } else throw new Error(`Unknown GS ${cmd.toString(16)}`);
    } else if (b >= 0x20 && b < 0x7f) line += String.fromCharCode(b);
    else throw new Error(`Unexpected byte ${b.toString(16)} at ${i - 1}`);
  }
  if (line) out.lines.push(line);
  return out;
}
