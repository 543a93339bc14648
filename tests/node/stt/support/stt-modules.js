// The speech engine's modules from the built tree `build/ui/stt/`, and the generated fixtures.
import { readFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { repoRoot, uiDir } from "../../../support/server.js";

export const fixtureDir = path.join(repoRoot, "build/engine-fixtures");

/** A file's bytes as a Uint8Array. */
export const read = (...parts) => new Uint8Array(readFileSync(path.join(...parts)));

/** One module of ui/stt/, as the build placed it. */
export const sttModule = (name) => import(pathToFileURL(path.join(uiDir, "stt", name)).href);
