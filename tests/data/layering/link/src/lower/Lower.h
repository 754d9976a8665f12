/*
 * Declares the lower folder's one function, which Upper.cpp calls downwards.
 */
#pragma once

int lowerValue();
