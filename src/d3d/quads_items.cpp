#include "d3d/quads_items.h"

#include "shell/unbuilt.h"

namespace tarvex {

void D3D_DrawDecalQuads(GroundMarkHead*) { Unbuilt("D3D_DrawDecalQuads"); }
void D3D_DrawWorldQuad(GroundQuad*) { Unbuilt("D3D_DrawWorldQuad"); }
void D3D_DrawCourseQuads() { Unbuilt("D3D_DrawCourseQuads"); }
void D3D_DrawObjectShadow(s32, s32, s32, s32) { Unbuilt("D3D_DrawObjectShadow"); }
void D3D_DrawGroundQuads() { Unbuilt("D3D_DrawGroundQuads"); }
void D3D_DrawItemInWorld(s32, s32, s32, s32, s32, s32, s32, s32, s32) {
  Unbuilt("D3D_DrawItemInWorld");
}
void D3D_DrawItemModel(s32, s32, s32, s32, s32, s32, s32, s32, s32, s32) {
  Unbuilt("D3D_DrawItemModel");
}
void D3D_DrawItems() { Unbuilt("D3D_DrawItems"); }

}  // namespace tarvex
