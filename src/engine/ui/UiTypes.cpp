/*
 * Enters the interface components, from canvas and rectangle to graphics, controls and layout
 * groups, into the engine's TypeRegistry, with one Register call per component class. A further
 * component joins them by a line of its own.
 */
#include "engine/EngineTypes.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

void RegisterUiTypes() {
  TypeRegistry::Register<Canvas>();
  TypeRegistry::Register<RectTransform>();
  TypeRegistry::Register<Text>();
  TypeRegistry::Register<Image>();
  TypeRegistry::Register<Button>();
  TypeRegistry::Register<Slider>();
  TypeRegistry::Register<InputField>();
  TypeRegistry::Register<ScrollView>();
  TypeRegistry::Register<TouchArea>();
  TypeRegistry::Register<LayoutElement>();
  TypeRegistry::Register<VerticalLayoutGroup>();
}

}  // namespace engine
