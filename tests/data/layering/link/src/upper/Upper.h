/*
 * Declares the upper folder's functions, of which upperTwice depends on lowerValue.
 */
#pragma once

int upperValue();
int upperTwice();
