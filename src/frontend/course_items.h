// The five course items of the menus, in the order the course choice, the
// best-times ranking and the network lobby show them: island, city, ruin,
// factory, emerald. Each names its course, its model in the menu scene, its
// column of a character's best times and the menu scene's pages that hold
// its Direct3D preview.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The order of the steps that swap a small card's previews to the item's:
// the other courses' pages are marked for destruction and the item's own
// loaded, with or without the page states run in between, or loaded first.
enum class PreviewSwap : u8 {
  DestroyRunLoad,
  DestroyLoad,
  LoadDestroy,
};

struct CourseItem {
  s32 course;                // course id: 1 island, 2 city, 3 factory, 4 ruin, 5 emerald
  s32 previewModel;          // its object in the menu scene
  s32 firstPage, pageCount;  // its preview pages among the menu scene's first 13
  PreviewSwap swap;

  // A character's best times hold a column per course id.
  constexpr s32 recordColumn() const { return course - 1; }
};

inline constexpr s32 CourseItemCount = 5;
inline constexpr s32 EmeraldItem = 4;
// Pages 0 to 12 of the menu scene hold the five courses' previews.
inline constexpr s32 CoursePreviewPageCount = 13;

inline constexpr CourseItem CourseItems[CourseItemCount] = {
    {.course = 1, .previewModel = 2, .firstPage = 6, .pageCount = 4, .swap = PreviewSwap::DestroyRunLoad},
    {.course = 2, .previewModel = 3, .firstPage = 10, .pageCount = 2, .swap = PreviewSwap::DestroyRunLoad},
    {.course = 4, .previewModel = 0, .firstPage = 0, .pageCount = 3, .swap = PreviewSwap::LoadDestroy},
    {.course = 3, .previewModel = 1, .firstPage = 3, .pageCount = 3, .swap = PreviewSwap::DestroyLoad},
    {.course = 5, .previewModel = 4, .firstPage = 12, .pageCount = 1, .swap = PreviewSwap::DestroyLoad},
};

}  // namespace tarvex
