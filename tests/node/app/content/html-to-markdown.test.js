import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { markdownOfTree, plainTextOfTree } from "../../../../ui/app/content/html-to-markdown.js";
import { markdownToHtml } from "../../../../ui/app/content/markdown-to-html.js";
import { parseTree } from "./html-tree.js";

const toMarkdown = (html) => markdownOfTree(parseTree(html));

test("markdownOfTree: blocks", () => {
  const cases = [
    ["<h1>Bir</h1><h2> İki </h2><h3>Üç</h3>", "# Bir\n\n## İki\n\n### Üç"],
    ["<p>Bir <b>kalın</b> söz</p>", "Bir **kalın** söz"],
    ["<p>altı <u>çizili</u></p>", "altı çizili"],
    ["<ul><li>a</li><li><i>b</i></li></ul>", "- a\n- *b*"],
    ["<ol><li>a</li><span>x</span><li>c</li></ol>", "1. a\n3. c"],
    ["<ul><li>dış<ul><li>iç</li></ul></li><li>son</li></ul>", "- dışiç\n- son"],
    ["<ul></ul><p>x</p>", "x"],
    ["<blockquote>bir<br>iki</blockquote>", "> bir  \n> iki"],
    ["<pre><code>a &lt; b &amp;&amp; c\n\n\n</code></pre>", "```\na < b && c\n```"],
    ['<hr><img src="data:image/png;base64,AA">', "---\n\n![](data:image/png;base64,AA)"],
    ["<p></p><div><p>iç</p><p>içe</p></div>", "iç\n\niçe"],
    ["<div>bir<br>iki</div><div><b>üç</b></div>", "bir  \niki\n\n**üç**"],
    ["<p>  boşluk   dolu\n metin </p>", "boşluk dolu metin"],
    [
      '<p><a href="https://x.org/?a=&quot;b&quot;">bağ</a> <a>yalın</a></p>',
      '[bağ](https://x.org/?a="b") [yalın]()',
    ],
    [
      "<p><code>x&lt;y</code> <s>s</s> <strike>t</strike> <mark>m</mark> <em>e</em></p>",
      "`x<y` ~~s~~ ~~t~~ ==m== *e*",
    ],
    [
      '<p>resim <img src="https://x.org/r.png"> burada</p>',
      "resim ![](https://x.org/r.png) burada",
    ],
    ["<p><strong> boşluklu </strong></p>", "**boşluklu**"],
    ["üst düzey <b>kalın</b><br>metin<p>paragraf</p>", "üst düzey **kalın**  \nmetin\n\nparagraf"],
    [
      "<table><thead><tr><th>A</th><th>B|C</th></tr></thead><tbody><tr><td><b>1</b></td></tr></tbody></table>",
      "| A | B\\|C |\n| --- | --- |\n| **1** |  |",
    ],
    ["", ""],
  ];
  for (const [html, want] of cases) assert.equal(toMarkdown(html), want, html);
});

test("plainTextOfTree", () => {
  const cases = [
    ["<p>Bir</p><p>İki<br>Üç</p>", "Bir\nİki\nÜç"],
    ["<h1>Başlık</h1><ul><li>a</li><li>b</li></ul>", "Başlık\na\nb"],
    ["<p>a</p><p></p><p></p><p></p><p>b</p>", "a\n\nb"],
    ['<p>resim <img src="x"> yok</p>', "resim  yok"],
    ["<p>&lt;b&gt; &amp; <b>kalın</b></p>", "<b> & kalın"],
    ["  <blockquote>alıntı</blockquote>  ", "alıntı"],
  ];
  for (const [html, want] of cases) assert.equal(plainTextOfTree(parseTree(html)), want, html);
});

test("Markdown → HTML → Markdown keeps the fixture", () => {
  const source = readFileSync(new URL("./fixtures/round-trip.md", import.meta.url), "utf8").trim();
  assert.equal(toMarkdown(markdownToHtml(source)), source);
});
