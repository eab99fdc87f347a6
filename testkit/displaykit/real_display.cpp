#include "testkit/displaykit/real_display.h"

#include <cstdlib>

#include <SDL.h>
#include <unistd.h>

#include "platform/display.h"
#include "platform/named_marker.h"

namespace displaykit {

std::string OpenRealDisplay(const std::string& markerNamespace)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "no display";
    platform::QuitVideo();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // A bare virtual display has no session bus; without an address the bus library would try to
    // start one through the display, which leaks and slows the test. Point it nowhere instead.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 0);
    if (!platform::InitVideo())
        return std::string("cannot open the display: ") + SDL_GetError();
    // The pid keeps test programs that run at once apart.
    platform::SetMarkerNamespace(markerNamespace + std::to_string(getpid()) + "-");
    return {};
}

std::string UniqueTestTitle(platform::WindowId id)
{
    return "Varnhold Online test " + std::to_string(id) + "-" + std::to_string(getpid());
}

bool TypeAndClickFromOutside(const std::string& title, char key)
{
    const std::string command = "xdotool search --sync --name '^" + title + "$' windowfocus --sync key "
        + std::string(1, key) + " mousemove --window %1 25 35 click 1 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool StartActionsFromOutside(const std::string& title, const std::string& actions)
{
    const std::string command
        = "(xdotool search --sync --name '^" + title + "$' windowfocus --sync " + actions + ") >/dev/null 2>&1 &";
    return std::system(command.c_str()) == 0;
}

bool StartDragFromOutside(const std::string& title, int x0, int y0, int x1, int y1)
{
    auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
    return StartActionsFromOutside(title,
        "mousemove --window %1 " + at(x0, y0) + " sleep 0.3 mousedown 1 sleep 0.3 mousemove --window %1 "
            + at((x0 + x1) / 2, (y0 + y1) / 2) + " sleep 0.2 mousemove --window %1 " + at(x1, y1)
            + " sleep 0.3 mouseup 1");
}

}
