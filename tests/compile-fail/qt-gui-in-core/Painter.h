#pragma once

// A core header that draws: the build refuses it, though it would compile.
#include <QtCore/QString>
#include <QtGui/QPainter>
