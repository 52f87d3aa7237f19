-- The level's camera modifier actor.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{ __type__ = "CameraModifierCptGD" },
		{ __type__ = "CameraScaleModifierCptGD" },
	},
}
