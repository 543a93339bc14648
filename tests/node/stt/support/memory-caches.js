// Cache Storage for node: named caches of responses keyed by address, kept in memory.
export class MemoryCaches {
  constructor() {
    this.caches = new Map();
  }

  async open(name) {
    if (!this.caches.has(name)) this.caches.set(name, new MemoryCache());
    return this.caches.get(name);
  }

  async delete(name) {
    return this.caches.delete(name);
  }
}

class MemoryCache {
  constructor() {
    this.entries = new Map();
  }

  async match(url) {
    const entry = this.entries.get(String(url));
    return entry ? new Response(entry.body, { headers: entry.headers }) : undefined;
  }

  async put(url, response) {
    const body = new Uint8Array(await response.arrayBuffer());
    this.entries.set(String(url), { body, headers: [...response.headers] });
  }

  async delete(url) {
    return this.entries.delete(String(url));
  }
}
