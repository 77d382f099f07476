/*
 * Searches a tree of elements recursively; the returned pointer aims into `children`, so changing
 * the tree can invalidate it.
 */
#include "platform/XmlTree.h"

namespace platform {

const XmlElement* XmlElement::FindDescendant(const std::string& wanted) const {
  for (const XmlElement& child : children) {
    if (child.name == wanted) return &child;
    if (const XmlElement* found = child.FindDescendant(wanted)) return found;
  }
  return nullptr;
}

}  // namespace platform
