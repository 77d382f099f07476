// XML through the browser's own parser (DOMParser), handed over as a small
// JSON tree of element names, first texts and children.
#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/XmlTree.h"

namespace platform {
namespace {

// clang-format off
EM_JS(char*, zem_xml_tree, (const char* text), {
  var doc = new DOMParser().parseFromString(UTF8ToString(text), "application/xml");
  var out = "";
  if (doc.getElementsByTagName("parsererror").length === 0 && doc.documentElement) {
    // Recursive: "<a>hi<b/>yo</a>" gives {n: "a", t: "hi", c: [{n: "b", t: "", c: []}]}. Only the
    // first text or CDATA node counts, even if it is just the white space before a child.
    var walk = function(e) {
      var node = {n: e.nodeName, t: "", c: []}, textSeen = false;
      for (var k = e.firstChild; k; k = k.nextSibling) {
        if (k.nodeType === 1) node.c.push(walk(k));
        else if (!textSeen && (k.nodeType === 3 || k.nodeType === 4)) { node.t = k.nodeValue; textSeen = true; }
      }
      return node;
    };
    // On a parse error out stays empty, which ParseXml takes as failure; a parsed document is
    // never empty here.
    out = JSON.stringify(walk(doc.documentElement));
  }
  var n = lengthBytesUTF8(out) + 1, p = _malloc(n);
  stringToUTF8(out, p, n);
  return p;
});
// clang-format on

void Copy(const nlohmann::json& from, XmlElement& to) {
  to.name = from.at("n").get<std::string>();
  to.text = from.at("t").get<std::string>();
  // The new child's reference stays valid during the recursion, which grows only the child's own
  // list.
  for (const nlohmann::json& child : from.at("c")) Copy(child, to.children.emplace_back());
}

}  // namespace

bool ParseXml(const std::string& text, XmlElement& root) {
  // Cleared first, so a failed parse leaves an empty element rather than old content.
  root = XmlElement{};
  char* p = zem_xml_tree(text.c_str());
  const std::string tree = p ? p : "";
  std::free(p);
  if (tree.empty()) return false;
  Copy(nlohmann::json::parse(tree), root);
  return true;
}

}  // namespace platform
