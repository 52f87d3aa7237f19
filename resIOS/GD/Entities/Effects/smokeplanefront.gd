-- Effect: the smoke of an air strike explosion, in front; its air strike removes it when the strike is over.
GD =
{
	components =
	{
		{ __type__ = "TransformCptGD" },
		{
			__type__ = "ViewLayerCptGD",
			layerType = 0,
		},
		{ __type__ = "DrawableCptGD" },
		{ __type__ = "StrikeExplosionCptGD" },
	},
}
