// Lint for the project's JavaScript: ESLint's recommended rules (unused variables, undefined
// names, …), `const` by default, and no import cycles. Formatting is Prettier's job, so no rule
// here is about layout.
import js from "@eslint/js";
import globals from "globals";
import { importGraphPlugin } from "./tools/lint/import-graph.js";

export default [
  {
    ignores: ["build/", ".data/"],
  },
  js.configs.recommended,
  {
    files: ["**/*.js", "**/*.mjs"],
    languageOptions: { ecmaVersion: "latest", sourceType: "module" },
    plugins: { "import-graph": importGraphPlugin },
    rules: {
      "prefer-const": "error",
      "no-var": "error",
      "import-graph/no-import-cycle": "error",
    },
  },
  {
    files: ["ui/**"],
    ignores: ["ui/**/*-worker.js"],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ["ui/**/*-worker.js"],
    languageOptions: { globals: globals.worker },
  },
  {
    // The persistence layer sits below the workspace: what both need lives in ui/shared/.
    files: ["ui/cloud/**"],
    rules: {
      "no-restricted-imports": [
        "error",
        { patterns: [{ group: ["**/app/*"], message: "ui/cloud/ never imports ui/app/." }] },
      ],
    },
  },
  {
    files: ["tests/**", "bench/**", "tools/**", "*.js"],
    languageOptions: { globals: globals.node },
  },
  {
    // These drive Chromium: the functions they hand to page.evaluate run in the page.
    files: ["tests/browser/**", "bench/ui/**"],
    languageOptions: { globals: globals.browser },
  },
];
