-- The jelly wave of an eaten power-up: from the eater, with the skins' sonar wave.
GD =
{
	components =
	{
		{
			__type__ = "EatPowerUpFXCptGD",
			delay = 0,
			speed = 0.018,
			fxName = "eatPowerUp",
			radius = 9.0,
			maxPower = 1.0,
			minPower = 0.0,
		},
	},
}
