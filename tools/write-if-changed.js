// Writes a built file only when its bytes change, so that the built tree's time stamps, and what
// is made from them (the tree's version, the desktop host's bundle), stay put between builds.
import { existsSync, readFileSync, writeFileSync } from "node:fs";

export function writeIfChanged(path, data) {
  if (existsSync(path) && readFileSync(path).equals(Buffer.from(data))) return;
  writeFileSync(path, data);
}
