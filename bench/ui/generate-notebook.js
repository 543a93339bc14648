#!/usr/bin/env node
// Writes the benchmark notebook as JSON: node bench/ui/generate-notebook.js [out.json] [--notes N]
import { writeFileSync } from "node:fs";
import { generateNotebook } from "./notebook.js";

const args = process.argv.slice(2);
const flag = (name) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args.splice(i, 2)[1]) : undefined;
};
const notes = flag("--notes");
const out = args[0] ?? "notebook.json";
const value = generateNotebook(notes ? { notes } : {});
const text = JSON.stringify(value);
writeFileSync(out, text);
const count = value.sections.reduce(
  (n, s) => n + (s.items?.length ?? s.groups.reduce((m, g) => m + g.items.length, 0)),
  0,
);
console.log(
  `${out}: ${value.sections.length} sections, ${count} notes, ${(text.length / 1e6).toFixed(1)} MB`,
);
