/*
 * Writes the rows of setup menu pages from short tile lists. addMachineSubmenu lays down the page
 * panel and its breadcrumb steps, then hands the tiles to addSetupTiles, which adds a panel and a
 * button for each. The nesting follows from depth and order, so a button's row must come straight
 * after its panel's.
 */
#include "ui/UICZorva/screens/SetupTiles.h"

#include <string>

#include "ui/UICZorva/screens/ScreenRows.h"
#include "ui/UICZorva/screens/SetupCrumbs.h"

namespace UICZorva::screens {

void addSetupTiles(CScreenRows& rows, CTileSize size, std::span<const CSetupTile> tiles)
{
    const bool tall = size == CTileSize::Tall;
    const int w = tall ? 149 : 150;
    const int h = tall ? 210 : 106;
    for (const CSetupTile& tile : tiles) {
        std::string panel = "status ";
        if (tile.panelHelp) panel += std::string("help=") + tile.panelHelp + " ";
        panel += std::string(tall ? "look=tallTile(" : "look=tile(") + tile.icon + ")";
        rows.add(1, "", "panel", tile.x, tile.y, w, h, panel);
        std::string button = std::string("help=") + tile.id + (tall ? " look=tallMore release" : " look=more release");
        if (tile.click) button += std::string(" click=") + tile.click;
        rows.add(2, tile.id, "button", 0, 0, w, h, button);
    }
}

void addMachineSubmenu(CScreenRows& rows, const std::string& id, const std::string& crumbLook, CTileSize size,
                       std::span<const CSetupTile> tiles)
{
    rows.add(0, id, "panel", 0, 0, 480, 272, "status look=page");
    addCrumbStep(rows, CCrumbStep::Setup, id + "Setup");
    addCrumbStep(rows, CCrumbStep::Machine, id + "Machine");
    addOwnCrumb(rows, 2, id + "Step", crumbLook, -54);
    addSetupTiles(rows, size, tiles);
}

}  // namespace UICZorva::screens
