/*
 * Names QWidget by a forward declaration alone, without including a widget header.
 */
#pragma once
class QWidget;
