-- Battle tuning: match durations, the glitch hazard and the speed ramp.
params =
{
	gulpGhostRespawnTime = 2000,
	maxGulpDots = 10,
	maxTimeSpeedFactor = 1.5,
	timeToMaxTimeSpeedFactor = 120000,
	glitchwaveInitialRadius = 30.0,
	glitchwaveSpeed = 0.5,
	glitchwaveApparitionRadius = 45.0,
	glitchwaveApparitionSpeed = 7.0,
	gameDurationTimes = { 120000 },
}
