#pragma once
// The bridge to the device's own services (vibration, memory, country, processor, model). One
// instance for the process, made on the first getInstance(); the Android form is always made
// and answers with fixed defaults where it has no activity (every desktop run).
#include <cstdint>
#include <memory>
#include <string>

class PlatformUtil {
public:
  static inline std::unique_ptr<PlatformUtil> s_instance;
  // The last total memory figure read; 0 until read.
  static inline int64_t s_totalRam = 0;

  virtual ~PlatformUtil() = default;

  // Never null: creates the Android form on the first call.
  static PlatformUtil* getInstance();

  virtual void init() {}
  virtual void vibrate() {}
  virtual int64_t getTotalRam() { return 8000000000LL; }
  virtual std::string getCountryZipCode() { return "US"; }
  virtual std::string getCPUInfo() { return "0_0"; }
  virtual std::string getDeviceModel() { return "unknown"; }
  virtual int32_t getApiLevel() { return 0; }
};
