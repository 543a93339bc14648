// The lint rule against import cycles, run by ESLint over small generated module trees.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { ESLint } from "eslint";
import { importGraphPlugin } from "../../../tools/lint/import-graph.js";

/** Lints `files` ({ path: source }) and returns "path:line message" for each finding. */
async function cycles(files) {
  const root = mkdtempSync(join(tmpdir(), "import-graph-"));
  try {
    for (const [path, source] of Object.entries(files)) {
      mkdirSync(dirname(join(root, path)), { recursive: true });
      writeFileSync(join(root, path), source);
    }
    const eslint = new ESLint({
      cwd: root,
      overrideConfigFile: true,
      overrideConfig: {
        languageOptions: { ecmaVersion: "latest", sourceType: "module" },
        plugins: { "import-graph": importGraphPlugin },
        rules: { "import-graph/no-import-cycle": "error" },
      },
    });
    const results = await eslint.lintFiles(["**/*.js"]);
    return results
      .flatMap((r) =>
        r.messages.map((m) => `${r.filePath.slice(root.length + 1)}:${m.line} ${m.message}`),
      )
      .sort();
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}

test("each module of a cycle is told the chain that leads back to it", async () => {
  const cases = [
    {
      name: "two modules",
      files: {
        "a.js": 'import { b } from "./b.js";\nexport const a = 1;',
        "b.js": 'import { a } from "./a.js";\nexport const b = a;',
      },
      found: ["a.js:1 Import cycle: a.js → b.js → a.js", "b.js:1 Import cycle: b.js → a.js → b.js"],
    },
    {
      name: "three modules across folders, closed by a re-export",
      files: {
        "app/view.js": 'import "../widgets/list.js";',
        "widgets/list.js": 'export * from "./rules.js";',
        "widgets/rules.js": 'import "../app/view.js";\nexport const rule = 1;',
      },
      found: [
        "app/view.js:1 Import cycle: app/view.js → widgets/list.js → widgets/rules.js → app/view.js",
        "widgets/list.js:1 Import cycle: widgets/list.js → widgets/rules.js → app/view.js → widgets/list.js",
        "widgets/rules.js:1 Import cycle: widgets/rules.js → app/view.js → widgets/list.js → widgets/rules.js",
      ],
    },
    {
      name: "a module importing itself",
      files: { "self.js": 'import "./self.js";' },
      found: ["self.js:1 Import cycle: self.js → self.js"],
    },
    {
      name: "a tree that only runs one way",
      files: {
        "main.js": 'import "./a.js";\nimport "./b.js";',
        "a.js": 'import "./shared.js";',
        "b.js": 'import "./shared.js";',
        "shared.js": "",
      },
      found: [],
    },
    {
      name: "a dynamic import back, which loads only when called",
      files: { "a.js": 'import "./b.js";', "b.js": 'export const load = () => import("./a.js");' },
      found: [],
    },
    {
      name: "packages, URLs and missing files",
      files: {
        "a.js": 'import "eslint";\nimport "/app/x.js";\nimport "./gone.js";\nimport "./b.js?v=1";',
        "b.js": "",
      },
      found: [],
    },
  ];
  for (const { name, files, found } of cases) assert.deepEqual(await cycles(files), found, name);
});

test("the project's configuration runs the rule and gives each folder its environment", async () => {
  const eslint = new ESLint({ cwd: fileURLToPath(new URL("../../..", import.meta.url)) });
  const cases = [
    ["ui/app/notes.js", { document: true, importScripts: false, process: false }],
    ["ui/stt/engine-worker.js", { document: false, importScripts: true, process: false }],
    ["tests/node/app/notes.test.js", { document: false, process: true }],
    ["tests/browser/work/editor.test.js", { document: true, process: true }],
    ["tools/lint/import-graph.js", { document: false, process: true }],
  ];
  for (const [file, expected] of cases) {
    const config = await eslint.calculateConfigForFile(file);
    assert.deepEqual(config.rules["import-graph/no-import-cycle"], [2], file);
    const globals = config.languageOptions.globals;
    const seen = Object.fromEntries(Object.keys(expected).map((name) => [name, name in globals]));
    assert.deepEqual(seen, expected, file);
  }
});
