/*
 * Turns a score-service answer into rows on screen. Show first checks and parses the answer, then
 * swaps the old list for a fresh copy of the template, fills a row per entry and asks for the
 * avatars. The old list is destroyed only once the answer has parsed and both template and parent
 * exist, so a bad answer leaves it standing. Pictures can arrive after Show has returned, which is
 * why their callbacks check that their list is still the shown one.
 */
#include "game/online/TopListBoard.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "game/base/GameHooks.h"
#include "game/base/Modules.h"
#include "game/base/UiControl.h"
#include "game/online/ScoreService.h"
#include "game/presentation/TextLoading.h"

namespace top_list {

namespace {

void RestartLoading(engine::GameObject* panel) {
  if (!panel) return;
  panel->SetActive(true);
  panel->ForEachComponentInChildren<TextLoading>([](TextLoading* t) { t->CallStart(); });
}

}  // namespace

bool Show(TopListBoard& board, const std::string& answer, bool downloadAvatars) {
  if (score_service::IsNoList(answer)) {
    if (board.reloadOnEmpty) RestartLoading(board.panelLoading.Get());
    return false;
  }
  std::vector<score_service::TopListRow> rows;
  std::string why;
  if (!score_service::ParseTopList(answer, rows, &why)) {
    engine::Log("top list: " + why);
    return false;
  }
  engine::GameObject* tmpl = board.listTemplate.Get();
  engine::GameObject* parent = board.parent.Get();
  if (!tmpl || !parent) return false;
  engine::World& world = tmpl->world();
  // The stored pictures are indexed by row position, so they go together with the list they
  // belonged to.
  board.avatars.clear();
  if (engine::GameObject* old = board.shown.Get()) world.Destroy(old);
  engine::GameObject* list = world.Instantiate(tmpl, parent);
  list->SetActive(true);
  board.shown = list;
  engine::GameObject* content = list->FindDescendant("Content");
  engine::GameObject* item = content ? content->FindDescendant("Item") : nullptr;
  // By now the old list is gone and board.shown holds the new copy, which the next successful
  // parse will replace.
  if (!item) {
    engine::Log("top list: the board's template has no Content/Item row");
    return false;
  }
  for (const score_service::TopListRow& r : rows) {
    // Position 0 fills the template row itself; other positions copy it. Copies start untinted
    // because position 0 is even, and their texts are overwritten below.
    engine::GameObject* row = r.position == 0 ? item : world.Instantiate(item, content);
    row->SetActive(true);
    if (r.position % 2 == 1)
      if (auto* bg = row->GetComponent<engine::Image>()) bg->color = Modules::colorListLine;
    UiControl::SetText(row->FindDescendant("Name"), r.name);
    UiControl::SetText(row->FindDescendant("Score"), r.score);
    // Positions count from zero, so position 0 is shown as "1".
    UiControl::SetText(row->FindDescendant("Index"), std::to_string(r.position + 1));
    // Grows as positions ascend: position 4 gives five slots. A slot stays empty until its picture
    // arrives.
    board.avatars.resize(static_cast<size_t>(r.position) + 1);
    engine::GameObject* avatar = row->FindDescendant("Avatar");
    if (downloadAvatars && avatar && GameHooks::downloadPicture && r.avatar != "Null") {
      const engine::Ref<engine::GameObject> image(avatar);
      const size_t at = static_cast<size_t>(r.position);
      // The board may be rebuilt before the picture arrives: only a row that
      // still exists takes it.
      TopListBoard* owner = &board;
      const engine::Ref<engine::GameObject> builtList(list);
      GameHooks::downloadPicture(r.avatar, [image, at, owner, builtList](const std::string& picture) {
        // After a rebuild, the same index would belong to another list's row, so a late picture is
        // dropped.
        if (picture.empty() || !image || !builtList || owner->shown.Get() != builtList.Get()) return;
        if (at < owner->avatars.size()) owner->avatars[at] = picture;
        UiControl::SetPicture(image.Get(), picture);
      });
    }
  }
  // A row template at 0 with an empty first line stays a hidden template.
  if (rows.empty() || rows.front().position != 0) item->SetActive(false);
  list->transform().SetLocalPosition(board.position);
  if (engine::GameObject* loading = board.panelLoading.Get()) loading->SetActive(false);
  return true;
}

}  // namespace top_list
