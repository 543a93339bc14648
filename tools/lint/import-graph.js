// A lint rule over the graph of relative imports, which ESLint cannot see one file at a time: no
// module may reach itself through static imports. In a cycle, which module runs first depends on
// which one happened to be imported first, and the others meet its bindings uninitialised.
import { readFileSync, statSync } from "node:fs";
import { dirname, relative, resolve } from "node:path";
import * as espree from "espree";

const PARSE_OPTIONS = { ecmaVersion: "latest", sourceType: "module" };

/** The source nodes of a module's static imports and re-exports. */
function staticSources(program) {
  return program.body
    .filter((node) => node.source && /^(Import|ExportNamed|ExportAll)Declaration$/.test(node.type))
    .map((node) => node.source);
}

const isRelative = (specifier) => specifier.startsWith("./") || specifier.startsWith("../");

function isFile(path) {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

/** Absolute path a relative specifier names from `file`; null for packages and URLs. */
function target(file, specifier) {
  return typeof specifier === "string" && isRelative(specifier)
    ? resolve(dirname(file), specifier.split(/[?#]/)[0])
    : null;
}

/** Existing files imported statically by files read from disk, kept while their time stamps hold. */
function createGraph() {
  const cache = new Map();

  function importsOf(file) {
    let mtimeMs;
    try {
      ({ mtimeMs } = statSync(file));
    } catch {
      return [];
    }
    const known = cache.get(file);
    if (known?.mtimeMs === mtimeMs) return known.imports;
    let imports = [];
    try {
      const program = espree.parse(readFileSync(file, "utf8"), PARSE_OPTIONS);
      imports = staticSources(program)
        .map((source) => target(file, source.value))
        .filter((path) => path && isFile(path));
    } catch {
      // A file that does not parse is reported by ESLint itself when it is linted.
    }
    cache.set(file, { mtimeMs, imports });
    return imports;
  }

  /** The shortest chain of static imports from `start` back to `file`, or null. */
  function pathBack(start, file) {
    const cameFrom = new Map([[start, null]]);
    const queue = [start];
    while (queue.length > 0) {
      const current = queue.shift();
      if (current === file) {
        const chain = [];
        for (let at = current; at !== null; at = cameFrom.get(at)) chain.unshift(at);
        return chain;
      }
      for (const next of importsOf(current)) {
        if (!cameFrom.has(next)) {
          cameFrom.set(next, current);
          queue.push(next);
        }
      }
    }
    return null;
  }

  return { pathBack };
}

const graph = createGraph();

const noImportCycle = {
  meta: {
    type: "problem",
    docs: { description: "Disallow a module reaching itself through static imports" },
    schema: [],
    messages: { cycle: "Import cycle: {{chain}}" },
  },
  create(context) {
    const file = context.physicalFilename;
    return {
      "Program:exit"(program) {
        for (const source of staticSources(program)) {
          const start = target(file, source.value);
          if (!start || !isFile(start)) continue;
          const chain = graph.pathBack(start, file);
          if (!chain) continue;
          const names = [file, ...chain].map((path) => relative(context.cwd, path));
          context.report({ node: source, messageId: "cycle", data: { chain: names.join(" → ") } });
        }
      },
    };
  },
};

export const importGraphPlugin = {
  meta: { name: "velora-import-graph" },
  rules: { "no-import-cycle": noImportCycle },
};
