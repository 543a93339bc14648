// The start page's script. The build bundles it with main.js and every module main.js imports
// into start.bundle.js, one file for the browser to take in instead of some two hundred. With
// `moduleEntry` in VELORA_CONFIG the page loads the tree's modules one by one instead, as they
// are: tests then reach the very module instances the application runs on, and a developer
// sees each module under its own name.
if (globalThis.VELORA_CONFIG?.moduleEntry) await import(new URL("./main.js", import.meta.url).href);
else await import("./main.js");
