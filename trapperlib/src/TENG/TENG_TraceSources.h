#pragma once
// The names under which the engine files its traces: one per module of the
// engine, shared by the sources that trace on its behalf.
inline constexpr char TENG_kTraceSourceAllAna[] = "TENG_AllAna";
inline constexpr char TENG_kTraceSourceDisplayListCore[] = "iTENG_DisplayListCore";
inline constexpr char TENG_kTraceSourceGVec[] = "TENG_GVec";
inline constexpr char TENG_kTraceSourceIO[] = "TENG_IO";
inline constexpr char TENG_kTraceSourceInput[] = "TENG_Input";
inline constexpr char TENG_kTraceSourcePathAna[] = "TENG_PathAna";
inline constexpr char TENG_kTraceSourcePublicInterface[] = "TENG_PublicInterface";
inline constexpr char TENG_kTraceSourceSmooth[] = "TENG_Smooth";
inline constexpr char TENG_kTraceSourceStroke[] = "TENG_Stroke";
inline constexpr char TENG_kTraceSourceTrap[] = "TENG_Trap";
inline constexpr char TENG_kTraceSourceTrapIds[] = "TENG_TrapIds";
