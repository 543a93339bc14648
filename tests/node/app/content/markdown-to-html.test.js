import { test } from "node:test";
import assert from "node:assert/strict";
import {
  inlineMarkdown,
  markdownBlocks,
  markdownToHtml,
  textToHtml,
} from "../../../../ui/app/content/markdown-to-html.js";

test("markdownToHtml: blocks", () => {
  const cases = [
    ["# Title #", "<h1>Title</h1>"],
    ["#### Dört", "<h3>Dört</h3>"],
    ["## İki ##  ", "<h2>İki</h2>"],
    ["#Title", "<p>#Title</p>"],
    ["####### yedi", "<p>####### yedi</p>"],
    ["---\n***\n___", "<hr>\n<hr>\n<hr>"],
    ["> bir\n>iki\n  > üç", "<blockquote>bir<br>iki<br>üç</blockquote>"],
    ["- a\n  - b\n* c", "<ul><li>a</li><li>b</li><li>c</li></ul>"],
    ["- a\n  devam\n- b", "<ul><li>a devam</li><li>b</li></ul>"],
    ["- a\n\n- b", "<ul><li>a</li></ul>\n<ul><li>b</li></ul>"],
    ["- a\n1. b", "<ul><li>a</li></ul>\n<ol><li>b</li></ol>"],
    ["3. bir\n7) iki", "<ol><li>bir</li><li>iki</li></ol>"],
    ["- a\n  # başlık", "<ul><li>a</li></ul>\n<p>  # başlık</p>"],
    ["satır bir\nsatır iki\n\nyeni", "<p>satır bir<br>satır iki</p>\n<p>yeni</p>"],
    ["metin\n# başlık", "<p>metin</p>\n<h1>başlık</h1>"],
    ["metin\n- madde", "<p>metin</p>\n<ul><li>madde</li></ul>"],
    ["metin\n  > girintili", "<p>metin<br>  &gt; girintili</p>"],
    ["<b>kalın değil</b>", "<p>&lt;b&gt;kalın değil&lt;/b&gt;</p>"],
    ["a\r\nb\rc", "<p>a<br>b<br>c</p>"],
    ["a\u0000b", "<p>ab</p>"],
    [
      "| A | B |\n|:--|--:|\n| 1 | 2 | 3 |\n| tek |",
      "<table><thead><tr><th>A</th><th>B</th></tr></thead><tbody>" +
        "<tr><td>1</td><td>2</td></tr><tr><td>tek</td><td></td></tr></tbody></table>",
    ],
    [
      "A|B\n-|-\n**x**|y",
      "<table><thead><tr><th>A</th><th>B</th></tr></thead><tbody><tr><td><strong>x</strong></td><td>y</td></tr></tbody></table>",
    ],
    [
      "metin\nA | B\n--|--\n1 | 2",
      "<p>metin</p>\n<table><thead><tr><th>A</th><th>B</th></tr></thead><tbody><tr><td>1</td><td>2</td></tr></tbody></table>",
    ],
    [
      "```js\nif (a < b && c) { *x* }\n\n```",
      "<pre><code>if (a &lt; b &amp;&amp; c) { *x* }\n</code></pre>",
    ],
    ["önce\n```\nkod\n```\nsonra", "<p>önce</p>\n<pre><code>kod</code></pre>\n<p>sonra</p>"],
    ["```\nkapanmadı *x*", "<p>```<br>kapanmadı <em>x</em></p>"],
    ["", ""],
  ];
  for (const [source, want] of cases) assert.equal(markdownToHtml(source), want, source);
});

test("markdownToHtml: inline formatting", () => {
  const cases = [
    ["**kalın** ve __kalın__", "<strong>kalın</strong> ve <strong>kalın</strong>"],
    [
      "*eğik* _eğik_ ~~çizik~~ ==vurgu==",
      "<em>eğik</em> <em>eğik</em> <s>çizik</s> <mark>vurgu</mark>",
    ],
    ["`a < b && *c*`", "<code>a &lt; b &amp;&amp; *c*</code>"],
    [
      '[dedi "merhaba"](https://x.org/?q="a"&b=1)',
      '<a href="https://x.org/?q=&quot;a&quot;&amp;b=1" target="_blank" rel="noopener noreferrer">dedi &quot;merhaba&quot;</a>',
    ],
    [
      "[posta](MAILTO:a@b.c)",
      '<a href="MAILTO:a@b.c" target="_blank" rel="noopener noreferrer">posta</a>',
    ],
    ["[dosya](ftp://x.org/a)", "dosya"],
    ["[kod](javascript:alert(1))", "kod)"],
    ["![kedi](https://x.org/k.png)", '<img src="https://x.org/k.png" alt="kedi">'],
    ["![nokta](data:image/png;base64,AAAA)", '<img src="data:image/png;base64,AAAA" alt="nokta">'],
    ["![yerel](file:///etc/passwd)", "yerel"],
    ['![kötü"](https://x.org/a.png)', '<img src="https://x.org/a.png" alt="kötü&quot;">'],
    [
      "[bağ](https://x.org/a_b_c*d*)",
      '<a href="https://x.org/a_b_c*d*" target="_blank" rel="noopener noreferrer">bağ</a>',
    ],
    [
      "[**kalın bağ**](https://x.org)",
      '<a href="https://x.org" target="_blank" rel="noopener noreferrer"><strong>kalın bağ</strong></a>',
    ],
    ['<img src=x onerror="alert(1)">', "&lt;img src=x onerror=&quot;alert(1)&quot;&gt;"],
  ];
  for (const [source, want] of cases) assert.equal(inlineMarkdown(source), want, source);
});

test("markdownBlocks gives the same markup block by block", () => {
  const source = "# A\n\nmetin\n\n- x\n- y";
  assert.deepEqual(markdownBlocks(source), [
    "<h1>A</h1>",
    "<p>metin</p>",
    "<ul><li>x</li><li>y</li></ul>",
  ]);
});

test("textToHtml: paragraphs and line breaks", () => {
  const cases = [
    ["bir\n\n\n\niki", "<p>bir</p><p>iki</p>"],
    ["satır\nalt satır", "<p>satır<br>alt satır</p>"],
    ["a\r\nb\r\rc", "<p>a<br>b</p><p>c</p>"],
    ["<script>x</script> & 'q'", "<p>&lt;script&gt;x&lt;/script&gt; &amp; &#39;q&#39;</p>"],
    ["\n\nyalnız\n\n", "<p>yalnız</p>"],
    ["", ""],
  ];
  for (const [source, want] of cases)
    assert.equal(textToHtml(source), want, JSON.stringify(source));
});
