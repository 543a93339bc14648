// Loads the engine core's WebAssembly module (vesmo-core.wasm, built from engine/) once per
// realm and answers the `VesmoCore` binding that every call into the core goes through: the
// module's functions (`calls`), its heap and the core's constants.
import { Heap } from "./core-heap.js";

const WASM_URL = new URL("./vesmo-core.wasm", import.meta.url);

async function fetchBytes(url) {
  if (url.protocol === "file:") {
    const { readFile } = await import("node:fs/promises");
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`Ses motoru yüklenemedi (${response.status})`);
  return new Uint8Array(await response.arrayBuffer());
}

// Imports of the standalone module: it may only abort or report memory growth.
function moduleImports(module) {
  const imports = {};
  for (const { module: space, name } of WebAssembly.Module.imports(module)) {
    imports[space] ??= {};
    imports[space][name] =
      name === "emscripten_notify_memory_growth"
        ? () => {}
        : () => {
            throw new Error(`vesmo-core: ${name}`);
          };
  }
  return imports;
}

// The numbers the C++ headers define (sample rate, feature width, search defaults, …), read from
// the module's table so that JavaScript never carries a copy that could drift.
function readConstants(heap) {
  const { calls } = heap;
  const constants = {};
  for (let i = 0; i < calls.vesmo_constant_count(); i++) {
    const name = heap.text(calls.vesmo_constant_name(i), calls.vesmo_constant_name_length(i));
    constants[name] = calls.vesmo_constant_value(i);
  }
  return Object.freeze(constants);
}

function createCore(calls) {
  const heap = new Heap(calls);
  return Object.freeze({ calls, heap, constants: readConstants(heap) });
}

let shared = null;

/**
 * Loads the WebAssembly module (once per realm) and answers the `VesmoCore` binding.
 * `wasm` (bytes or URL) overrides the module beside this file.
 */
export function loadVesmoCore({ wasm } = {}) {
  if (!wasm && shared) return shared;
  const loading = (async () => {
    const bytes = wasm && !(wasm instanceof URL) ? wasm : await fetchBytes(wasm ?? WASM_URL);
    const module = await WebAssembly.compile(bytes);
    const instance = await WebAssembly.instantiate(module, moduleImports(module));
    instance.exports._initialize();
    return createCore(instance.exports);
  })();
  if (!wasm) {
    shared = loading;
    loading.catch(() => {
      shared = null;
    });
  }
  return loading;
}
