// A deterministic notebook for benchmarks: the `sections` value of an account with many notes,
// with PNG images embedded as data URLs the way the editor stores them. Same options, same bytes.

import { deflateSync } from "node:zlib";
import { seededRandom as random } from "../../tests/support/seeded-random.js";

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** An RGB PNG: a colour gradient with grain, so it neither compresses away nor looks empty. */
function png(width, height, rand) {
  const [r0, g0, b0] = [rand() * 255, rand() * 255, rand() * 255];
  const raw = Buffer.alloc((width * 3 + 1) * height);
  let o = 0;
  for (let y = 0; y < height; y += 1) {
    raw[o++] = 0; // no row filter
    for (let x = 0; x < width; x += 1) {
      const grain = (rand() - 0.5) * 90;
      raw[o++] = Math.max(0, Math.min(255, r0 + (x / width) * 80 + grain));
      raw[o++] = Math.max(0, Math.min(255, g0 + (y / height) * 80 + grain));
      raw[o++] = Math.max(0, Math.min(255, b0 - (x / width) * 60 + grain));
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([8, 2, 0, 0, 0], 8); // 8-bit, truecolour
  const file = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw, { level: 6 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
  return `data:image/png;base64,${file.toString("base64")}`;
}

const WORDS = (
  "not defter bölüm grup konu özet ders kitap sayfa fikir plan proje toplantı liste görev tarih " +
  "kaynak alıntı soru cevap örnek kural formül deney sonuç yorum taslak okuma yazı çalışma hafta " +
  "gün sabah akşam önemli tekrar bak bağlantı görsel tablo başlık paragraf madde numara"
).split(" ");

function words(rand, n) {
  let out = "";
  for (let i = 0; i < n; i += 1) out += (i ? " " : "") + WORDS[Math.floor(rand() * WORDS.length)];
  return out;
}

function noteContent(rand, image) {
  const parts = [`<h2>${words(rand, 3)}</h2>`];
  const paragraphs = 2 + Math.floor(rand() * 3);
  for (let i = 0; i < paragraphs; i += 1)
    parts.push(`<p>${words(rand, 18 + Math.floor(rand() * 20))}</p>`);
  if (rand() < 0.35)
    parts.push(
      `<ul><li>${words(rand, 5)}</li><li>${words(rand, 6)}</li><li>${words(rand, 4)}</li></ul>`,
    );
  if (rand() < 0.15) parts.push(`<blockquote>${words(rand, 12)}</blockquote>`);
  if (image) parts.push(`<p><img src="${image}" alt=""></p>`);
  return parts.join("");
}

export const NOTEBOOK_DEFAULTS = Object.freeze({
  notes: 10000,
  sections: 40,
  images: 400,
  imageSide: 96,
  seed: 20240601,
  startTime: Date.UTC(2024, 0, 1),
});

/** Builds the `sections` value: `{ sections: [...] }`, about 20 MB of JSON with the defaults. */
export function generateNotebook(options = {}) {
  const o = { ...NOTEBOOK_DEFAULTS, ...options };
  const rand = random(o.seed);
  const pad = (n, w) => String(n).padStart(w, "0");
  const imageEvery = o.images > 0 ? Math.max(1, Math.floor(o.notes / o.images)) : Infinity;
  let t = o.startTime;
  const tick = () => (t += 60000);

  const sections = [];
  let made = 0;
  for (let si = 0; si < o.sections; si += 1) {
    const share = si === o.sections - 1 ? o.notes - made : Math.floor(o.notes / o.sections);
    const grouped = si % 3 === 2;
    const item = () => {
      const index = made;
      made += 1;
      const created = tick();
      const image =
        index % imageEvery === 0 && index / imageEvery < o.images
          ? png(o.imageSide, o.imageSide, rand)
          : null;
      return {
        id: `i_bench_${pad(index, 6)}`,
        title: `${words(rand, 2 + Math.floor(rand() * 3))} ${index + 1}`,
        content: noteContent(rand, image),
        images: [],
        createdAt: created,
        updatedAt: created + Math.floor(rand() * 86400000),
      };
    };
    const section = {
      id: `s_bench_${pad(si, 3)}`,
      name: `Bölüm ${si + 1}: ${words(rand, 2)}`,
      structure: grouped ? "grouped" : "flat",
      type: si % 2 ? "grid" : "list",
      icon: ["📚", "✍️", "📖", "🧪", "💡"][si % 5],
      color: ["#ff6126", "#4f9dff", "#41c98a", "#b07cff", "#ff6fa5", "#e8c34a"][si % 6],
      sortOrder: si,
      hidden: false,
      createdAt: tick(),
      updatedAt: tick(),
    };
    if (grouped) {
      const groups = 4;
      section.groups = Array.from({ length: groups }, (_, gi) => {
        const count =
          gi === groups - 1
            ? share - Math.floor(share / groups) * (groups - 1)
            : Math.floor(share / groups);
        return {
          id: `g_bench_${pad(si, 3)}_${gi}`,
          name: `Grup ${gi + 1}`,
          icon: "📁",
          items: Array.from({ length: count }, item),
          sortOrder: gi,
          createdAt: tick(),
          updatedAt: tick(),
        };
      });
    } else {
      section.items = Array.from({ length: share }, item);
    }
    sections.push(section);
  }
  return { sections };
}

/**
 * Saves a notebook's JSON text as the signed-in account's notes in `page`, through the page's own
 * facade. The text goes in as an argument: answering a request for it from the test side would
 * make the browser hold every request of the context (the 20 MB uploads among them) for the test
 * side to look at, which slows the figures and has crashed the page.
 */
export function saveNotebook(page, notebookText) {
  return page.evaluate((text) => window.api.save("sections", JSON.parse(text)), notebookText);
}
