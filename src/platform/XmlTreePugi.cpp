/*
 * Parses XML with pugixml and copies its element nodes recursively into XmlElement, so the result
 * outlives the pugixml document.
 */
#include <pugixml.hpp>

#include "platform/XmlTree.h"

namespace platform {
namespace {

void Copy(const pugi::xml_node& from, XmlElement& to) {
  to.name = from.name();
  to.text = from.child_value();
  for (pugi::xml_node child : from.children())
    if (child.type() == pugi::node_element) Copy(child, to.children.emplace_back());
}

}  // namespace

bool ParseXml(const std::string& text, XmlElement& root) {
  // Cleared first, so a failed parse leaves no old content.
  root = XmlElement{};
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size())) return false;
  const pugi::xml_node top = doc.document_element();
  if (!top) return false;
  Copy(top, root);
  return true;
}

}  // namespace platform
