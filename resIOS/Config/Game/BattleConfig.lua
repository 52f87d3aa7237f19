-- Battle tuning: ghosts and invincibility, dots, power timings, the Energizer's AI, the glitch
-- zone, speed boosts, bots and the match durations. Times are in milliseconds unless said
-- otherwise; the three-value lists hold one value per speed level (slow, normal, fast).
params =
{
	-- Ghosts and invincibility.
	gulpGhostRespawnTime = 2000,
	ghostRespawnOnlyWhenSafe = true,
	ghostRespawnSafetyRadius = 5.0,          -- tiles
	invicibilityTime = 2000.0,

	-- Dots and power pellets.
	maxGulpDots = 10,
	initialPowerUpTime = 10000,
	initialPowerDownTime = 10000,
	respawnPowerUpTime = 10000,
	respawnPowerDownTime = 10000,
	powerUpBeepingSoundPeriod = 750,
	energizedSpeedFactor = 1.1,

	-- Speed ramp over the match and with the carried dots.
	maxTimeSpeedFactor = 1.5,
	timeToMaxTimeSpeedFactor = 120000,
	maxGulpdotSpeedFactor = 1.5,
	percentageGulpDotLostOnDeath = 100.0,

	-- The Energizer holder's AI (radii in tiles).
	energizerAISearchRadius = 15.0,
	energizerAIPanicSearchRadius = 7.0,
	energizerUTurnCooldown = 1000.0,
	energizerPanicThreshold = 5.0,
	energizerThreatInSightDangerosity = 20.0,
	energizerNemesisDangerosity = 30.0,
	energizerHumanPreference = 25.0,
	energizerWinnersHatred = 50.0,
	energizerAIPathThreatTolerence = 0.01,
	energizerPanicHysteresisValue = 0.05,
	energizerPanicSpeedBonus = 1.0,
	energizerShockwaveStopDuration = 500,

	-- Pellet placement away from the hazards (tiles).
	energizerSpawnGlitchBuffer = 5.0,
	powerDownSpawnGlitchBuffer = 5.0,
	powerDownNoSpawnRadiusAroundDanger = 1.0,
	powerUpScaringRadius = 2.0,
	glitchwavePowerUpFearBuffer = 0.5,

	-- The glitch zone: radii in tiles, speeds in tiles per second. It comes up so that the safe
	-- circle closes when the chosen match duration has run out. Without it a battle ends only when
	-- one player is left standing, which bots that keep out of each other's way may never reach.
	glitchwaveInitialRadius = 30.0,
	glitchwaveSpeed = 0.5,
	glitchwaveApparitionRadius = 45.0,
	glitchwaveApparitionSpeed = 7.0,
	comeBackEnabled = true,
	glitchEnabled = true,
	glitchKillsGhosts = true,

	-- Speeds in the hurry-up and the boosts.
	hurryUpSpeedMultiplierDivider = 2.0,
	hurryUpSpeedMultiplierFixValue = 0.9,
	boostDecreaseSpeed = 0.3,
	boostDecreaseMinValue = 0.05,
	speedBoostOnBump = 1.5,
	speedBoostOnHurry = 1.5,
	speedBoostAfterStop = 1.5,

	-- Bots.
	gulpBotForcedDecisionFrequency = 1000,
	gulpBotUTurnCost = 2.0,
	gulpBotuTurnAICooldown = { 2500, 2000, 1000 },
	gulpBotAIBadPathTolerances = { 1.0, 1.0, 0.5 },
	gulpBotMinDecisionFrequencies = { 750, 675, 600 },
	gulpBotDecisionBlockerCooldowns = { 620, 610, 600 },
	globalSpeedMultipliers = { 0.9, 1.0, 1.1 },

	-- The match durations the game setup offers.
	gameDurationTimes = { 60000, 75000, 90000, 120000, 150000, 180000 },
}
