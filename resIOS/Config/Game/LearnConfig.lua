-- Tutorial tuning.
params =
{
	timeLeftWarning = 10000,              -- ms left below which the lesson timer warns
	maxGulpdotSpeedFactor = 1.5,          -- speed factor with the most carried dots
	maxGulpDotsForMaxSpeedFactor = 50,    -- carried dots that give that factor
}
