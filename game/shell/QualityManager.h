#pragma once
// The graphics level of the settings (1 low, 2 middle, 3 high) applied to the renderer's quality.

class QualityManager {
public:
  // Applies the level stored in the player profile.
  static void init();
  // Level 3, 2, 1 set quality index 2, 1, 0; any other level leaves the renderer alone. The
  // level is stored in the profile in every case.
  static void setLevel(int level);
};
