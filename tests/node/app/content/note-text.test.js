import { test } from "node:test";
import assert from "node:assert/strict";
import {
  carryDerived,
  countWords,
  countWordsInHtml,
  filterNotes,
  formatCount,
  htmlToText,
  notePreview,
  noteText,
  noteWordCount,
  previewOf,
  readingMinutes,
} from "../../../../ui/app/content/note-text.js";

test("htmlToText", () => {
  const cases = [
    [undefined, ""],
    [null, ""],
    ["", ""],
    ["<p>Bir</p><p>İki</p>", "Bir İki"],
    ["a<br>b<BR/>c<br />d", "a b c d"],
    ["<h1>Baş</h1>lık<li>x</li><blockquote>y</blockquote><pre>z</pre>", "Baş lık x y z"],
    ["<b>ka</b><i>lın</i>", "ka lın"],
    ['<a href="https://x.org/a>b">bağ</a>', 'b">bağ'], // the tag ends at the first ">"
    ["A&nbsp;B&NBSP;C", "A B C"],
    ["&amp;lt;b&amp;gt;", "<b>"],
    ["&AMP; &Lt; &gt; &quot;q&quot; &#39;s&#39;", "& < > \"q\" 's'"],
    ["&eacute; &#160; &copy;", "&eacute; &#160; &copy;"],
    ["  \n\t a \n\n  b  ", "a b"],
    ['<img src="data:image/png;base64,AAAA" alt="resim">', ""],
    ["3 < 4", "3 < 4"],
  ];
  for (const [input, want] of cases) assert.equal(htmlToText(input), want, JSON.stringify(input));
});

test("word count and reading time", () => {
  const words = (n) => `<p>${Array.from({ length: n }, (_, i) => `kelime${i}`).join(" ")}</p>`;
  const cases = [
    ["", 0, 1],
    ["<p></p><br>", 0, 1],
    ["<p>tek</p>", 1, 1],
    ["<p>bir</p><p>iki</p>", 2, 1],
    [words(99), 99, 1],
    [words(250), 250, 1],
    [words(299), 299, 1],
    [words(300), 300, 2],
    [words(1000), 1000, 5],
  ];
  for (const [html, count, minutes] of cases) {
    assert.equal(countWordsInHtml(html), count, html.slice(0, 40));
    assert.equal(readingMinutes(countWordsInHtml(html)), minutes, html.slice(0, 40));
  }
  assert.equal(countWords(""), 0);
});

test("counts are grouped as the locale's own number format groups them", () => {
  const values = [0, 7, 999, 1000, 12345, 999999, 1000000, 1234567, Number.MAX_SAFE_INTEGER];
  for (const locale of ["tr-TR", "en-US", "de-DE"])
    for (const n of [...values, -1234, 1234.5])
      assert.equal(
        formatCount(n, locale),
        new Intl.NumberFormat(locale).format(n),
        `${locale} ${n}`,
      );
  assert.equal(formatCount(12345, "tr-TR"), "12.345");
  assert.equal(formatCount(12345, "en-US"), "12,345");
});

test("preview: the first 60 code units and an ellipsis only when there is more", () => {
  const sixty = "a".repeat(60);
  assert.equal(previewOf(""), "");
  assert.equal(previewOf(sixty), sixty);
  assert.equal(previewOf(`${sixty}b`), `${sixty}…`);
  assert.equal(previewOf("a  \n b"), "a b");
  // Code units, not characters: an emoji counts as two.
  assert.equal(previewOf(`${"😀".repeat(30)}x`), `${"😀".repeat(30)}…`);
});

test("a long note's row preview, read from the start of its markup, is the preview of its whole text", () => {
  const image = `<img src="data:image/png;base64,${"A".repeat(9000)}">`;
  const words = (n) => Array.from({ length: n }, (_, i) => `söz${i}`).join(" ");
  const cases = [
    ["text first", `<p>${words(3000)}</p>`],
    ["a large image before a short text", `${image}<p>kısa &amp; öz</p>${image}`],
    ["an image before the text", `${image}<p>${words(3000)}</p>`],
    ["references around the cut", `<p>${"&lt;b&gt; ".repeat(2000)}</p>`],
    ["a short note", "<p>bir iki</p>"],
  ];
  for (const [name, content] of cases) {
    const expected = previewOf(htmlToText(content));
    assert.equal(notePreview({ id: name, content }), expected, name);
  }
});

test("search: Turkish lower-casing, title or body text, markup never matches, order kept", () => {
  const notes = [
    { id: "1", title: "İstanbul notları", content: "" },
    { id: "2", title: "Irmak", content: "<p>akarsu</p>" },
    { id: "3", title: "Liste", content: '<p class="ignored">gövdede <b>ırmak</b> geçiyor</p>' },
    { id: "4", title: "Boş", content: '<a href="https://istanbul.example">bağlantı</a>' },
    { id: "5", title: "ISLAK", content: "" },
  ];
  const ids = (q) => filterNotes(notes, q).map((n) => n.id);
  const cases = [
    ["", ["1", "2", "3", "4", "5"]],
    ["istanbul", ["1"]], // dotted i finds İ; the address in the markup does not match
    ["İSTANBUL", ["1"]],
    ["ırmak", ["2", "3"]], // dotless ı finds capital I and the body text
    ["irmak", []], // dotted i does not find capital I
    ["ıslak", ["5"]],
    ["class", []],
    ["href", []],
    ["gövdede ırmak", ["3"]],
    ["akarsu", ["2"]],
  ];
  for (const [q, want] of cases) assert.deepEqual(ids(q), want, q);
});

test("derived text follows a note's content when it changes in place", () => {
  const note = { id: "n", title: "Başlık", content: "<p>eski metin</p>" };
  assert.deepEqual(filterNotes([note], "eski"), [note]);
  assert.equal(noteWordCount(note), 2);
  note.content = "<p>yepyeni bir gövde</p>";
  assert.deepEqual(filterNotes([note], "eski"), []);
  assert.deepEqual(filterNotes([note], "YEPYENİ"), [note]);
  assert.equal(noteText(note), "yepyeni bir gövde");
  assert.equal(noteWordCount(note), 3);
});

test("a list replacing another keeps derived texts only for notes whose body it holds unchanged", () => {
  const list = (bodies) => [
    { id: "s1", structure: "flat", items: [{ id: "a", content: bodies.a }] },
    {
      id: "s2",
      structure: "grouped",
      groups: [{ id: "g", items: [{ id: "b", content: bodies.b }] }],
    },
  ];
  const notes = (l) => [l[0].items[0], l[1].groups[0].items[0]];
  const before = list({ a: "<p>bir iki</p>", b: "<p>üç</p>" });
  assert.deepEqual(notes(before).map(noteWordCount), [2, 1]);
  // Another device changed "b"; "a" arrives as a fresh record with the same body.
  const after = list({ a: "<p>bir iki</p>", b: "<p>dört beş altı</p>" });
  carryDerived(before, after);
  assert.deepEqual(notes(after).map(noteText), ["bir iki", "dört beş altı"]);
  assert.deepEqual(notes(after).map(noteWordCount), [2, 3]);
  assert.deepEqual(filterNotes(notes(after), "üç"), []);
});

test("the one-pass word count agrees with counting the words of htmlToText", () => {
  const pieces = [
    "<p>",
    "</p>",
    "<br>",
    "a",
    "kelime",
    " ",
    "\n",
    "\u00a0",
    "&nbsp;",
    "&NBSP;",
    "&amp;",
    "&amp;nbsp;",
    "&lt;",
    "<",
    ">",
    "<b",
    "x>",
    "\u2003",
    "İ",
    "😀",
    "&",
    "nbsp;",
    "\t",
  ];
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648);
  for (let n = 0; n < 3000; n += 1) {
    let html = "";
    const length = next() % 14;
    for (let k = 0; k < length; k += 1) html += pieces[next() % pieces.length];
    assert.equal(countWordsInHtml(html), countWords(htmlToText(html)), JSON.stringify(html));
  }
});
