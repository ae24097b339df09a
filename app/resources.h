// The compiled-in resources (toolbar images, application icon) live in the
// static app library; this makes sure they are linked in and registered.
#pragma once

class QIcon;

void InitBrimoraResources();

// The application icon: the installed theme icon "brimora", else the
// compiled-in images of 16 to 256 pixels.
QIcon ApplicationIcon();
