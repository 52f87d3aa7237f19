-- Versus tuning.
params =
{
	gulpGhostRespawnTime = 2000,
	maxGulpDots = 100,
	gulpDotsVal = 5,
	gulpDotDrecreaseSpeed = 0.005,
}
