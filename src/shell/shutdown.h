#pragma once
// The shutdown: saves the settings after a full start-up and releases everything in a fixed order.

// Safe after a partial start-up: releases only what exists.
void shut_down();
