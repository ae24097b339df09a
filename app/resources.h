// The compiled-in resources (toolbar images, application icon) live in the
// static app library; this makes sure they are linked in and registered.
#pragma once

void InitBrimoraResources();
