// The markup cleaner in Chromium: the allowed elements and attributes, the address prefixes, the
// five elements dropped with their content, and hostile markup, each checked for the cleaned form
// and for staying the same when cleaned or parsed again.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openServedPage, useServerAndBrowser } from "../../fixture.js";

let page;

const env = useServerAndBrowser({
  async setUp() {
    page = await env.browser.newPage();
    page.on("dialog", (d) => d.dismiss());
    // A blank page of the server's origin: the cleaner is imported into it as a module.
    await openServedPage(page, env.server, "__blank.html", "<!doctype html><title>blank</title>");
  },
});

/** Cleans each input in the page; reports the output, a second cleaning and a re-parse. */
function clean(inputs) {
  return page.evaluate(async (list) => {
    const { sanitizeHtml } = await import("./app/content/sanitize.js");
    return list.map((html) => {
      const out = sanitizeHtml(html);
      const box = document.createElement("div");
      box.innerHTML = out;
      return { out, again: sanitizeHtml(out), reparsed: box.innerHTML };
    });
  }, inputs);
}

const JS_HIDDEN = "javascript:alert(1)";

test("edge cases: disallowed wrappers, attributes, address prefixes, forced link target", async () => {
  const cases = [
    ["", ""],
    ["<p>düz <b>kalın</b> <i>eğik</i></p>", "<p>düz <b>kalın</b> <i>eğik</i></p>"],
    ["<font color=red><script>alert(1)</script>yazı</font>", "yazı"],
    [
      '<section><img src="data:image/png;base64,AAAA" onerror="alert(1)" alt="a" title="t" class="c" width="9"></section>',
      '<img src="data:image/png;base64,AAAA" alt="a" title="t">',
    ],
    ['<a href="javascript:alert(1)" target="_self">x</a>', "<a>x</a>"],
    [
      '<a href="mailto:a@b.c">m</a>',
      '<a href="mailto:a@b.c" target="_blank" rel="noopener noreferrer">m</a>',
    ],
    [
      '<a href="#baslik" rel="opener">h</a>',
      '<a href="#baslik" target="_blank" rel="noopener noreferrer">h</a>',
    ],
    [
      '<a href="HTTPS://ornek.com">u</a>',
      '<a href="HTTPS://ornek.com" target="_blank" rel="noopener noreferrer">u</a>',
    ],
    ['<a href="ftp://ornek.com">f</a>', "<a>f</a>"],
    ['<img src="DATA:image/gif;base64,R0lG">', '<img src="DATA:image/gif;base64,R0lG">'],
    ['<img src="blob:https://ornek.com/1">', '<img src="blob:https://ornek.com/1">'],
    ['<img src="data:text/html;base64,PHNjcmlwdD4=">', "<img>"],
    [
      '<p href="https://x.org" src="https://y.org">p</p>',
      '<p href="https://x.org" src="https://y.org">p</p>',
    ],
    [
      "<!-- not --><p>a</p><style>p{}</style><iframe src=https://x.org>i</iframe><object>o</object><embed src=https://x.org>",
      "<p>a</p>",
    ],
    [
      "<table><thead><tr><th>b</th></tr></thead><tbody><tr><td>h</td></tr></tbody></table>",
      "<table><thead><tr><th>b</th></tr></thead><tbody><tr><td>h</td></tr></tbody></table>",
    ],
    ["<h1>a</h1><h4>b</h4><center>c</center>", "<h1>a</h1>bc"],
    [
      "<mark>m</mark><sub>1</sub><sup>2</sup><hr><pre><code>k</code></pre><s>s</s><strike>t</strike>",
      "<mark>m</mark><sub>1</sub><sup>2</sup><hr><pre><code>k</code></pre><s>s</s><strike>t</strike>",
    ],
  ];
  const results = await clean(cases.map(([input]) => input));
  results.forEach((r, i) => {
    assert.equal(r.out, cases[i][1], cases[i][0]);
    assert.equal(r.again, r.out, `stable when cleaned again: ${cases[i][0]}`);
    assert.equal(r.reparsed, r.out, `stable when parsed again: ${cases[i][0]}`);
  });
});

test("hostile markup comes out inert, within the allowlist, and stable", async () => {
  const hostile = [
    `<svg><script>alert(1)</script><a href="${JS_HIDDEN}">x</a><foreignObject><p onclick=alert(1)>y</p></foreignObject></svg>`,
    `<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>`,
    `<form><math><mtext></form><form><mglyph><style></math><img src onerror=alert(1)>`,
    `<noscript><p title="</noscript><img src=x onerror=alert(1)>"></noscript>`,
    `<a href="   ${JS_HIDDEN}">sp</a>`,
    `<a href="\u0001${JS_HIDDEN}">ctl</a>`,
    `<a href="jav&#x09;ascript:alert(1)">tab</a>`,
    `<a href="&#106;avascript:alert(1)">ent</a>`,
    `<a href="JaVaScRiPt:alert(1)">case</a>`,
    `<a href="javascript&colon;alert(1)">colon</a>`,
    `<img src="x" onerror="alert(1)" onload="alert(2)"><body onload=alert(3)>`,
    `<p style="background:url(javascript:alert(1))" class="c" id="i" data-x="1" aria-label="l" onmouseover="alert(1)">t</p>`,
    `<article><section><font color=red><div><b onclick="alert(1)">iç içe</b></div></font></section></article>`,
    `<details open ontoggle=alert(1)><summary>s</summary></details>`,
    `<template><img src=x onerror=alert(1)></template><textarea><img src=x onerror=alert(1)></textarea>`,
    `<iframe srcdoc="<script>alert(1)</script>"></iframe><object data="javascript:alert(1)"></object>`,
    `<a href="https://ok.org" onclick="alert(1)" formaction="${JS_HIDDEN}">ok</a>`,
    `<img src="data:image/svg+xml,<svg onload=alert(1)>" alt="svg">`,
  ];
  const results = await clean(hostile);
  const allowed = await page.evaluate(
    async (outs) => {
      const { NOTE_ELEMENTS, allowedUrl } = await import("./app/content/sanitize.js");
      const attrs = new Set(["href", "src", "alt", "title", "target", "rel"]);
      return outs.map((out) => {
        const doc = new DOMParser().parseFromString(`<body>${out}</body>`, "text/html");
        const problems = [];
        for (const el of doc.body.querySelectorAll("*")) {
          if (
            !NOTE_ELEMENTS.includes(el.localName) ||
            el.namespaceURI !== "http://www.w3.org/1999/xhtml"
          ) {
            problems.push(`element ${el.localName}`);
          }
          for (const a of el.attributes) {
            if (!attrs.has(a.name)) problems.push(`attribute ${a.name}`);
            if ((a.name === "href" || a.name === "src") && !allowedUrl(a.name, a.value))
              problems.push(`${a.name}=${a.value}`);
          }
          if (el.localName === "a" && el.hasAttribute("href")) {
            if (
              el.getAttribute("target") !== "_blank" ||
              el.getAttribute("rel") !== "noopener noreferrer"
            )
              problems.push("link target");
          }
        }
        return problems;
      });
    },
    results.map((r) => r.out),
  );
  results.forEach((r, i) => {
    assert.deepEqual(allowed[i], [], `${hostile[i]} → ${r.out}`);
    // Escaped text and attribute values may mention anything; no element of these kinds may appear.
    assert.doesNotMatch(
      r.out,
      /<(script|svg|math|style|iframe|object|embed|template|noscript)/i,
      hostile[i],
    );
    assert.equal(r.again, r.out, `stable when cleaned again: ${hostile[i]}`);
    assert.equal(r.reparsed, r.out, `stable when parsed again: ${hostile[i]}`);
  });
  // Content of unwrapped elements stays; content of the five dropped elements does not.
  assert.equal(results[12].out, "<div><b>iç içe</b></div>");
  assert.equal(results[4].out, "<a>sp</a>");
});

test("cleaned markup placed in the page runs nothing", async () => {
  const ran = await page.evaluate(
    async (list) => {
      const { sanitizeHtml } = await import("./app/content/sanitize.js");
      window.__ran = 0;
      window.alert = () => (window.__ran += 1);
      const box = document.createElement("div");
      document.body.appendChild(box);
      for (const html of list)
        box.innerHTML += sanitizeHtml(html.replaceAll("alert(1)", "__ran++"));
      for (const a of box.querySelectorAll("a")) a.click();
      // A handler that survived would have run once the elements' own events have fired.
      const toggled = [...box.querySelectorAll("details[open]")].map(
        (d) => new Promise((r) => d.addEventListener("toggle", r, { once: true })),
      );
      await Promise.all(
        [...box.querySelectorAll("img")].map((img) => img.decode().catch(() => {})),
      );
      await Promise.all(toggled);
      return window.__ran;
    },
    [
      `<img src=x onerror=alert(1)>`,
      `<svg onload=alert(1)></svg>`,
      `<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>`,
      `<a href="  javascript:alert(1)">a</a>`,
      `<details open ontoggle=alert(1)>d</details>`,
    ],
  );
  assert.equal(ran, 0);
});

test("without a document to clean in, the input comes back escaped as text", async () => {
  const out = await page.evaluate(async () => {
    const { createSanitizer } = await import("./app/content/sanitize.js");
    return createSanitizer({})(`<img src=x onerror="alert('1')">&`);
  });
  assert.equal(out, "&lt;img src=x onerror=&quot;alert(&#39;1&#39;)&quot;&gt;&amp;");
});
