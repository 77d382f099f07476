#pragma once
// An XML document read whole into a small tree of elements (answers of web
// services such as reverse geocoding). The desktop reads it with pugixml,
// the browser with its own parser.
#include <string>
#include <vector>

namespace platform {

struct XmlElement {
  std::string name;
  std::string text;  // the element's first run of text ("" when it has none)
  std::vector<XmlElement> children;

  // The first element named `name` below this one, depth first, document
  // order; nullptr when there is none.
  const XmlElement* FindDescendant(const std::string& name) const;
};

// False (and `root` left empty) for text that is not well-formed XML.
bool ParseXml(const std::string& text, XmlElement& root);

}  // namespace platform
