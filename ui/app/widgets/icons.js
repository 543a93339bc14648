// Line icons on a 24 × 24 grid, drawn in the current text colour. Static markup asks for one with
// `<i data-icon="name"></i>`; scripts call `icon(name)`.

const SVG_NS = "http://www.w3.org/2000/svg";

// Each icon is a list of SVG child elements: [tag, attributes].
const p = (d) => ["path", { d }];
const c = (cx, cy, r, fill) => ["circle", { cx, cy, r, ...(fill ? { fill: "currentColor" } : {}) }];

export const ICONS = {
  menu: [p("M4 7h16M4 12h16M4 17h16")],
  search: [c(11, 11, 6.5), p("M16 16l4.5 4.5")],
  plus: [p("M12 5v14M5 12h14")],
  more: [c(5.5, 12, 1.4, true), c(12, 12, 1.4, true), c(18.5, 12, 1.4, true)],
  back: [p("M14.5 5.5L8 12l6.5 6.5")],
  chevron: [p("M6.5 9.5L12 15l5.5-5.5")],
  close: [p("M6.5 6.5l11 11M17.5 6.5l-11 11")],
  inbox: [p("M4 13l2.2-7h11.6L20 13v5.5H4z"), p("M4 13h4.5l1.2 2.5h4.6l1.2-2.5H20")],
  trash: [p("M4.5 7h15M9.5 7V4.5h5V7M6.5 7l1 13h9l1-13"), p("M10.2 11v5.5M13.8 11v5.5")],
  book: [p("M5 5.5A2 2 0 0 1 7 4h12v14H7a2 2 0 0 0-2 2z"), p("M5 20a2 2 0 0 1 2-2h12v2.5H7")],
  select: [["rect", { x: 4, y: 4, width: 16, height: 16, rx: 3 }], p("M8.5 12.3l2.4 2.4 4.8-5")],
  import: [p("M12 4v10M7.5 9.5L12 14l4.5-4.5"), p("M5 19.5h14")],
  export: [p("M12 15V5M7.5 9.5L12 5l4.5 4.5"), p("M5 19.5h14")],
  mic: [
    ["rect", { x: 9, y: 3.5, width: 6, height: 11, rx: 3 }],
    p("M6 11.5a6 6 0 0 0 12 0M12 17.5V21"),
  ],
  focus: [c(12, 12, 7.5), c(12, 12, 2.2, true)],
  "exit-focus": [p("M9 4v5H4M15 4v5h5M9 20v-5H4M15 20v-5h5")],
  share: [
    c(6.5, 12, 2.5),
    c(17.5, 6, 2.5),
    c(17.5, 18, 2.5),
    p("M8.7 10.8l6.6-3.6M8.7 13.2l6.6 3.6"),
  ],
  download: [p("M12 4v11M7.5 10.5L12 15l4.5-4.5"), p("M5 16.5v3h14v-3")],
  file: [p("M6.5 3.5h7.5l4.5 4.5v12.5h-12z"), p("M13.5 3.5V8.5h5")],
  settings: [
    c(12, 12, 3),
    p(
      "M12 3.5l1.6 2.3 2.7-.6.6 2.7 2.3 1.6-1.3 2.5 1.3 2.5-2.3 1.6-.6 2.7-2.7-.6L12 20.5l-1.6-2.3-2.7.6-.6-2.7-2.3-1.6L6.1 12 4.8 9.5l2.3-1.6.6-2.7 2.7.6z",
    ),
  ],
  chart: [p("M4.5 19.5h15"), p("M7.5 16v-5M12 16V6.5M16.5 16v-8")],
  guide: [
    c(12, 12, 8.5),
    p("M9.6 9.5a2.5 2.5 0 1 1 3.4 2.3c-.7.3-1 .8-1 1.5v.4"),
    c(12, 16.8, 0.9, true),
  ],
  image: [
    ["rect", { x: 3.5, y: 5, width: 17, height: 14, rx: 2.5 }],
    c(9, 10, 1.6),
    p("M4 17l5-4.5 4 3.5 3-2.5 4.5 4"),
  ],
  link: [
    p("M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1"),
    p("M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"),
  ],
  quote: [p("M6 17c2.5-1 3.5-3 3.5-6H6V7h4v4M14 17c2.5-1 3.5-3 3.5-6H14V7h4v4")],
  mark: [p("M14.5 4.5l5 5-8 8H6.5v-5z"), p("M4.5 20.5h15")],
  list: [
    c(5.5, 7, 1.1, true),
    c(5.5, 12, 1.1, true),
    c(5.5, 17, 1.1, true),
    p("M9.5 7H20M9.5 12H20M9.5 17H20"),
  ],
  "list-ol": [p("M4.5 5.5h1.5v4M4.5 14.5h2.5l-2.5 3h2.5"), p("M10 7H20M10 12H20M10 17H20")],
  undo: [p("M9 7.5L5 11.5l4 4"), p("M5 11.5h9.5a4.5 4.5 0 0 1 0 9H11")],
  redo: [p("M15 7.5l4 4-4 4"), p("M19 11.5H9.5a4.5 4.5 0 0 0 0 9H13")],
  edit: [p("M15 5l4 4L8.5 19.5H4.5v-4z"), p("M13 7l4 4")],
  "eye-off": [
    p("M4 4l16 16"),
    p(
      "M10.6 6.2A9.8 9.8 0 0 1 12 6c5 0 8.5 6 8.5 6a15 15 0 0 1-2.6 3.3M6.4 7.9A15.3 15.3 0 0 0 3.5 12s3.5 6 8.5 6a8.7 8.7 0 0 0 3.6-.8",
    ),
    p("M10 10a3 3 0 0 0 4 4.2"),
  ],
  check: [p("M5.5 12.5l4.2 4.2L18.5 8")],
  alert: [p("M12 4.5l8.5 15h-17z"), p("M12 10v4.5"), c(12, 17.2, 0.9, true)],
  info: [c(12, 12, 8.5), p("M12 11v5.5"), c(12, 8, 0.9, true)],
  account: [c(12, 8.5, 3.8), p("M4.5 20a7.5 7.5 0 0 1 15 0")],
};

export function icon(name, size = 18, doc = globalThis.document) {
  const svg = doc.createElementNS(SVG_NS, "svg");
  const attrs = {
    viewBox: "0 0 24 24",
    width: size,
    height: size,
    fill: "none",
    stroke: "currentColor",
    "stroke-width": 1.7,
    "stroke-linecap": "round",
    "stroke-linejoin": "round",
    "aria-hidden": "true",
    class: "icon",
  };
  for (const [k, v] of Object.entries(attrs)) svg.setAttribute(k, String(v));
  for (const [tag, childAttrs] of ICONS[name] ?? ICONS.info) {
    const child = doc.createElementNS(SVG_NS, tag);
    for (const [k, v] of Object.entries(childAttrs)) child.setAttribute(k, String(v));
    svg.appendChild(child);
  }
  return svg;
}

/** Replaces every `<i data-icon>` placeholder below `root` by its drawing. */
export function hydrateIcons(root = globalThis.document) {
  for (const slot of root.querySelectorAll("i[data-icon]")) {
    const size = Number(slot.dataset.size) || 18;
    slot.replaceWith(icon(slot.dataset.icon, size, slot.ownerDocument));
  }
}
