#pragma once

struct wsViewportRenderData;

// A quad over the view's rectangle in the states in force: white for a positive amount, black
// for a negative one, with opacity |amount|; nothing for 0.
void drawViewportFade(wsViewportRenderData& view, float amount);
