// A small parser for the tests of the tree walks: the markup that the cleaner and the Markdown
// import produce (lower-case tags, attributes in double quotes, the five escapes and &nbsp;),
// as nodes with the members the walks read.

const VOID = new Set(["br", "hr", "img"]);
const ENTITIES = { amp: "&", lt: "<", gt: ">", quot: '"', "#39": "'", nbsp: "\u00a0" };
const decode = (text) => text.replace(/&(amp|lt|gt|quot|#39|nbsp);/g, (_, name) => ENTITIES[name]);

function element(name, attributes) {
  return {
    nodeType: 1,
    nodeName: name.toUpperCase(),
    childNodes: [],
    getAttribute: (key) => (key in attributes ? attributes[key] : null),
    get textContent() {
      return this.childNodes.map((c) => (c.nodeType === 3 ? c.data : c.textContent)).join("");
    },
  };
}

export function parseTree(html) {
  const root = element("body", {});
  const stack = [root];
  const top = () => stack[stack.length - 1];
  const pattern = /<\/([a-z0-9]+)\s*>|<([a-z0-9]+)((?:\s+[a-z-]+="[^"]*")*)\s*\/?>|([^<]+)/g;
  for (const [, closing, opening, attributeText, text] of html.matchAll(pattern)) {
    if (text !== undefined) {
      top().childNodes.push({ nodeType: 3, nodeName: "#text", data: decode(text) });
    } else if (closing) {
      const at = stack.findLastIndex((n) => n.nodeName === closing.toUpperCase());
      if (at > 0) stack.length = at;
    } else {
      const attributes = {};
      for (const [, key, value] of attributeText.matchAll(/([a-z-]+)="([^"]*)"/g))
        attributes[key] = decode(value);
      const node = element(opening, attributes);
      top().childNodes.push(node);
      if (!VOID.has(opening)) stack.push(node);
    }
  }
  return root;
}
