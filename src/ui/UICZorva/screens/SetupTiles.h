// The tiles of a setup menu page: each a panel with the tile's picture at depth 1 under the
// page panel and in it, as large as the tile, the button that leads on; the button's id is
// also its help topic. A wide tile is 150 x 106, a tall one 149 x 210. Where a tile leads is
// wired with the page switches (SetupWiring.cpp) or given by its click.
#pragma once

#include <span>
#include <string>

namespace UICZorva::screens {

class CScreenRows;

enum class CTileSize : bool { Wide, Tall };

struct CSetupTile {
    int x;
    int y;
    const char* icon;
    const char* id;
    // The panel's own help topic, if any.
    const char* panelHelp = nullptr;
    const char* click = nullptr;
};

void addSetupTiles(CScreenRows& rows, CTileSize size, std::span<const CSetupTile> tiles);

// A menu page one level under the machine settings: the page panel with the id, the steps back
// to setup and to the machine settings (ids id + "Setup" and id + "Machine"), the page's own
// step (id + "Step") with the look, and the tiles.
void addMachineSubmenu(CScreenRows& rows, const std::string& id, const std::string& crumbLook, CTileSize size,
                       std::span<const CSetupTile> tiles);

}  // namespace UICZorva::screens
