// The small extensions in one include: singletons, scene-object, list, renderer, animation and log helpers.
#pragma once

#include "extensions/core/animator_extensions.h"
#include "extensions/core/camera_extensions.h"
#include "extensions/core/color_extensions.h"
#include "extensions/core/component_extensions.h"
#include "extensions/core/debug_extensions.h"
#include "extensions/core/editor_attributes.h"
#include "extensions/core/list_extensions.h"
#include "extensions/core/math_extensions.h"
#include "extensions/core/particle_system_extensions.h"
#include "extensions/core/renderer_extensions.h"
#include "extensions/core/singleton_component.h"
#include "extensions/core/transform_extensions.h"
#include "extensions/core/vector3_extensions.h"
