// Layout checks run inside the page, over the portal's main area: the page
// must not scroll sideways; an element may pass its container's right edge
// only inside a container that scrolls, and no table cell, button or link may
// be cut by that edge; a badge (a short label on its own background) and a
// one-word cell stay on one line; in the dark theme no badge keeps a light
// background; a list filter never stretches into a full-width row. Each
// fault names the element by its text.

import type { Page } from '@playwright/test';

/** The faults of the view inside the portal's main area (none is the goal). */
export function layoutFaults(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const faults: string[] = [];
    const main = document.querySelector('main');
    if (!main) return ['no main area'];
    const label = (element: Element) =>
      `${element.tagName.toLowerCase()} "${(element.textContent ?? '').trim().replace(/\s+/g, ' ').slice(0, 40)}"`;
    const clips = (style: CSSStyleDeclaration) => style.overflowX !== 'visible';
    const scrolls = (style: CSSStyleDeclaration) => style.overflowX === 'auto' || style.overflowX === 'scroll';
    const visible = (element: Element) => {
      const rect = element.getBoundingClientRect();
      return rect.width > 0 && rect.height > 0 && getComputedStyle(element).visibility !== 'hidden';
    };
    const floating = (element: Element) => element.closest('[role="dialog"], [role="menu"], [role="listbox"], [role="tooltip"]') !== null;
    // The lines the element's text takes: distinct baselines of its text runs.
    const lines = (element: Element) => {
      const bottoms: number[] = [];
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if ((node.textContent ?? '').trim() === '') continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        for (const rect of Array.from(range.getClientRects())) {
          if (rect.width > 0 && !bottoms.some((bottom) => Math.abs(bottom - rect.bottom) < 4)) bottoms.push(rect.bottom);
        }
      }
      return bottoms.length;
    };
    const text = (element: Element) => (element.textContent ?? '').trim();

    if (document.documentElement.scrollWidth > document.documentElement.clientWidth + 1) faults.push('the page scrolls sideways');
    const mainRight = main.getBoundingClientRect().right;
    for (const element of Array.from(main.querySelectorAll('*'))) {
      if (!visible(element) || floating(element) || text(element) === '') continue;
      const rect = element.getBoundingClientRect();
      let holder: Element | null = element.parentElement;
      while (holder && holder !== main && !clips(getComputedStyle(holder))) holder = holder.parentElement;
      const inside = holder && holder !== main ? holder : null;
      const right = inside ? inside.getBoundingClientRect().right : mainRight;
      if (rect.right <= right + 1) continue;
      if (inside && scrolls(getComputedStyle(inside))) {
        // Beyond a scrolling edge is fine; across it, a cell or control is
        // cut, unless a column pinned to that edge covers it.
        const pinned = Array.from(element.closest('tr')?.children ?? []).some(
          (cell) => !cell.contains(element) && getComputedStyle(cell).position === 'sticky' && cell.getBoundingClientRect().right >= right - 1,
        );
        if (!pinned && rect.left < right - 1 && element.matches('td, th, button, a')) faults.push(`${label(element)} is cut by the edge of its box`);
      } else {
        faults.push(`${label(element)} overflows by ${Math.round(rect.right - right)} px`);
      }
    }

    // A list filter is a control of its own size in a row, never a full-width row.
    for (const select of Array.from(main.querySelectorAll('select'))) {
      if (visible(select) && !floating(select) && !select.closest('table') && select.getBoundingClientRect().width > 480)
        faults.push(`filter ${label(select)} stretches to ${Math.round(select.getBoundingClientRect().width)} px`);
    }

    // Computed colours may be in any CSS space; a canvas turns them into RGB.
    const canvas = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
    const rgbOf = (colour: string): [number, number, number, number] | null => {
      if (!canvas) return null;
      canvas.clearRect(0, 0, 1, 1);
      canvas.fillStyle = '#000';
      canvas.fillStyle = colour;
      canvas.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = Array.from(canvas.getImageData(0, 0, 1, 1).data);
      return [r, g, b, a / 255];
    };
    const dark = document.documentElement.classList.contains('dark');
    for (const element of Array.from(main.querySelectorAll('span, td'))) {
      if (!visible(element) || floating(element)) continue;
      const content = text(element);
      if (content === '' || content.length > 30) continue;
      const style = getComputedStyle(element);
      const rgba = rgbOf(style.backgroundColor) ?? [0, 0, 0, 0];
      const painted = style.backgroundColor !== 'rgba(0, 0, 0, 0)' && style.backgroundColor !== 'transparent' && rgba[3] > 0.5;
      const badge = element.tagName === 'SPAN' && painted && element.getBoundingClientRect().width < 240;
      const oneWord = element.tagName === 'TD' && !/\s/.test(content) && !Array.from(element.querySelectorAll('*')).some((child) => getComputedStyle(child).display === 'block');
      if ((badge || oneWord) && lines(element) > 1) faults.push(`${label(element)} wraps`);
      if (badge && dark && (rgba[0] + rgba[1] + rgba[2]) / 3 > 180) faults.push(`badge ${label(element)} keeps a light background in the dark theme`);
    }
    return [...new Set(faults)];
  });
}
