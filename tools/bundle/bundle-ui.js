#!/usr/bin/env node
// Bundles the built tree's start modules into one file each. A start then takes one script from
// the cache instead of some two hundred modules, each of which the browser handles on the page's
// thread before the first section can show. The modules stay in the tree beside the bundles: the
// tests load them one by one, and the source map points at them.
//
//   node tools/bundle/bundle-ui.js OUT_DIR      (OUT_DIR: the built tree, e.g. build/ui)
import { build } from "esbuild";
import { readFileSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { writeIfChanged } from "../write-if-changed.js";

/** The start page's script and the persistence worker's, each with the file it becomes. */
export const START_BUNDLES = [
  { entry: "start.js", out: "start.bundle.js" },
  { entry: "cloud/workers/persist-worker.js", out: "cloud/workers/persist-worker.bundle.js" },
];

const IMPORT_META_URL = /\bimport\.meta\.url\b/g;

/** `./a/b.js` from the directory of `from`, with forward slashes whatever the system. */
function addressFrom(from, to) {
  const path = relative(dirname(from), to).split(sep).join("/");
  return path.startsWith(".") ? path : `./${path}`;
}

/**
 * Keeps every address a module makes from its own location (workers, WebAssembly, vendor files)
 * pointing where it did before bundling.
 */
function treeAddresses(outFile) {
  return {
    name: "tree-addresses",
    setup(b) {
      b.onLoad({ filter: /\.m?js$/ }, (args) => {
        const source = readFileSync(args.path, "utf8");
        if (!source.includes("import.meta.url")) return undefined;
        const self = JSON.stringify(addressFrom(outFile, args.path));
        return {
          contents: source.replace(IMPORT_META_URL, `new URL(${self}, import.meta.url).href`),
          loader: "js",
        };
      });
    },
  };
}

/**
 * Bundles each { entry, out } of `bundles` inside the tree at `tree`. Files are written only when
 * they changed, so the tree's version stays the same between builds.
 */
export async function bundleTree(tree, bundles = START_BUNDLES) {
  for (const { entry, out } of bundles) {
    const outFile = resolve(tree, out);
    const result = await build({
      entryPoints: [resolve(tree, entry)],
      outfile: outFile,
      bundle: true,
      format: "esm",
      platform: "browser",
      charset: "utf8",
      // Only reached under Node.js, where the engine core reads its WebAssembly from disk.
      external: ["node:*"],
      // The sources sit beside the bundle, so the map needs only their names.
      sourcemap: "linked",
      sourcesContent: false,
      plugins: [treeAddresses(outFile)],
      write: false,
      logLevel: "warning",
    });
    for (const file of result.outputFiles) writeIfChanged(file.path, file.contents);
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const tree = process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), "../../build/ui");
  await bundleTree(tree);
}
